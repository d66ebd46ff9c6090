/*
 * Turns text into the key codes of the header, in three independent ways: a key's name, a
 * character to be typed, or hexadecimal digits. The first two search small constant tables from
 * front to back; the third computes the number from its digits. Nothing is stored between calls,
 * and input that fits no form comes back as an empty optional, not as a code.
 */
#include "platform/keys.h"

#include "platform/cp866.h"

namespace keys {

namespace {

struct Named {
    std::string_view name;
    int code;
};
// clang-format off
constexpr Named named[] = {
    {"Up", Up},       {"Down", Down},   {"Left", Left},   {"Right", Right},
    {"Home", Home},   {"End", End},     {"PgUp", PgUp},   {"PgDn", PgDn},
    {"Ins", Ins},     {"Del", Del},     {"Enter", Enter}, {"Esc", Esc},
    {"Backspace", Backspace},           {"Tab", Tab},     {"F1", F1},
    {"Alt-X", AltX},  {"Alt-C", AltC},  {"Space", Space},
};
// clang-format on

// US layout: the characters of each key, unshifted then shifted, by scan code.
struct UsKey {
    int scan;
    // Both characters share one scan code; the shift shows only in the low byte of the result.
    char plain, shifted;
};
// clang-format off
constexpr UsKey us[] = {
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('},
    {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},  {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x2B, '\\', '|'}, {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'},
    {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};
// clang-format on

// Standard Russian layout: the lower-case letter on each key, by scan code.
struct RuKey {
    int scan;
    // Both cases are stored, so a search needs no case conversion.
    char32_t lower, upper;
};
// clang-format off
constexpr RuKey ru[] = {
    {0x29, U'ё', U'Ё'}, {0x10, U'й', U'Й'}, {0x11, U'ц', U'Ц'}, {0x12, U'у', U'У'},
    {0x13, U'к', U'К'}, {0x14, U'е', U'Е'}, {0x15, U'н', U'Н'}, {0x16, U'г', U'Г'},
    {0x17, U'ш', U'Ш'}, {0x18, U'щ', U'Щ'}, {0x19, U'з', U'З'}, {0x1A, U'х', U'Х'},
    {0x1B, U'ъ', U'Ъ'}, {0x1E, U'ф', U'Ф'}, {0x1F, U'ы', U'Ы'}, {0x20, U'в', U'В'},
    {0x21, U'а', U'А'}, {0x22, U'п', U'П'}, {0x23, U'р', U'Р'}, {0x24, U'о', U'О'},
    {0x25, U'л', U'Л'}, {0x26, U'д', U'Д'}, {0x27, U'ж', U'Ж'}, {0x28, U'э', U'Э'},
    {0x2C, U'я', U'Я'}, {0x2D, U'ч', U'Ч'}, {0x2E, U'с', U'С'}, {0x2F, U'м', U'М'},
    {0x30, U'и', U'И'}, {0x31, U'т', U'Т'}, {0x32, U'ь', U'Ь'}, {0x33, U'б', U'Б'},
    {0x34, U'ю', U'Ю'},
};
// clang-format on

// The value of a hexadecimal digit of either case; -1 for any other character.
int hex_digit(char c) {
    // The -1 doubles as the stop mark for hex_code, which tests for >= 0; 'c' gives 2 + 10 = 12.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

// The match is exact, case included: "Up" is found, "up" is not.
std::optional<int> by_name(std::string_view name) {
    for (const Named &n : named)
        if (n.name == name) return n.code;
    return std::nullopt;
}

std::optional<int> for_char(char32_t c) {
    // A match here is plain ASCII, so the character itself fits the low byte: 'a' on scan code
    // 0x1E gives 0x1E61.
    for (const UsKey &k : us)
        if (char32_t(static_cast<unsigned char>(k.plain)) == c || char32_t(static_cast<unsigned char>(k.shifted)) == c)
            return k.scan << 8 | int(c);
    // A Cyrillic code point is too large for the low byte, hence the conversion: U'ф', also on
    // 0x1E, gives 0x1EE4.
    for (const RuKey &k : ru)
        if (k.lower == c || k.upper == c) return k.scan << 8 | cp866::from_unicode(c);
    return std::nullopt;
}

// A "0x" prefix is not skipped: "0x48" would give 0 with `used` 1, so the caller passes the text
// after it.
std::optional<int> hex_code(std::string_view t, std::size_t &used) {
    std::size_t i = 0;
    int code = 0;
    while (i < t.size() && i < 4 && hex_digit(t[i]) >= 0) code = code * 16 + hex_digit(t[i++]);
    // A fifth digit refuses the whole number instead of splitting it: "1C0D5" gives nothing, while
    // "1C0D," gives 0x1C0D. `used` is left unchanged on refusal.
    if (i == 0 || (i < t.size() && hex_digit(t[i]) >= 0)) return std::nullopt;
    used = i;
    return code;
}

}  // namespace keys
