/*
 * Keeps the palette being edited as two parallel arrays, CM and GM, in which one index is one
 * entry, with a comment for each entry in COMM. The live arrays start from the same macros as a
 * pair of constant copies. UsePalette overwrites the live pair, and ResetColours restores it from
 * the constants. The remaining functions only read: they turn entry or colour numbers into text or
 * a yes or no, and leave range checks to the caller.
 */
#include "common/colours.h"

#include <cstring>

#include "platform/cp866.h"

// The built-in palette, foreground and background of each entry; the tables start as it and
// ResetColours puts it back.
#define BUILTIN_CM                                                                                                       \
    15, 15, 14, 0, 14, 14, 15, 4, 11, 14, 0, 15, 14, 15, 14, 15, 11, 15, 14, 14, 14, 1, 15, 15, 0, 0, 0, 15, 15, 14, 14, \
        14, 15, 4, 1, 14, 15, 14, 0, 0
// Matched with BUILTIN_CM by position: entry 2 takes 14 and 5, giving attribute 5 * 16 + 14 = 94.
// A value dropped here would shift every later background and leave the last one 0 without a
// compile error.
#define BUILTIN_GM \
    1, 1, 5, 1, 1, 1, 5, 0, 1, 1, 7, 6, 1, 4, 1, 1, 1, 1, 1, 5, 5, 7, 4, 1, 7, 7, 7, 1, 1, 1, 1, 1, 1, 7, 7, 5, 4, 5, 7, 7

namespace {
constexpr char builtin_cm[SIZE] = {BUILTIN_CM};
constexpr char builtin_gm[SIZE] = {BUILTIN_GM};
}  // namespace

char CM[SIZE] = {BUILTIN_CM};
char GM[SIZE] = {BUILTIN_GM};
char Col;
char Gnd;

// The order is the entry number, which ShownAsText also relies on. A missing string would leave a
// null pointer at the end, which EntryComment must not read.
const char *const COMM[SIZE] = {
    "; основной экран"_866,
    "; меню = пассивный текст"_866,
    "; меню = активный текст"_866,
    "; меню = закрытый текст"_866,
    "; меню = рамка"_866,
    "; меню = титул"_866,
    "; меню = подпись"_866,
    "; цвет и фон тени"_866,
    "; горячие ключи"_866,
    "; название горячего ключа"_866,
    "; вводная строка и рамка"_866,
    "; надпись replace/insert"_866,
    "; цвет  нестрогого предупреждения"_866,
    "; цвет строгого предупреждения"_866,
    "; ввод файла: основной цвет"_866,
    "; ввод файла : указатель"_866,
    "; ввод файла : имя файла"_866,
    "; dir : основной цвет"_866,
    "; dir : титул"_866,
    "; dir : подпись"_866,
    "; dir : выбранный файл"_866,
    "; test : запись invalid"_866,
    "; info : титул"_866,
    "; info : текст"_866,
    "; редактор : осн. цвет + рамка"_866,
    "; редактор : титул"_866,
    "; редактор : символы"_866,
    "; редактор : блок"_866,
    "; help : рамка"_866,
    "; help : титул"_866,
    "; selector : цвет, фон, рамка"_866,
    "; selector : титул, подпись"_866,
    "; selector : подписи на экране"_866,
    "; selector : активное поле"_866,
    "; selector : пассивное поле"_866,
    "; selector : выбранное поле"_866,
    "; Process : заголовок"_866,
    "; Process : подпись"_866,
    "; Process : поле, рамка, текст"_866,
    "; Diff : поле, рамка, текст"_866,
};

// clang-format off
const char *const ColourNames[16] = {
    "BLACK", "BLUE",     "GREEN",     "CYAN",      "RED",        "MAGENTA",
    "BROWN", "LIGHTGRAY", "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
    "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE",
};

std::string PairName(int fg, int bg) { return std::string(ColourNames[fg]) + " on " + ColourNames[bg]; }
// clang-format on

std::string_view EntryComment(int num) {
    // A view into the COMM string, not a copy.
    std::string_view comment = COMM[num];
    if (comment.substr(0, 2) == "; ") comment.remove_prefix(2);
    return comment;
}

bool ShownAsText(int num) { return num != 0 && num != 4 && num != 7 && num != 14 && num != 30; }

// SIZE serves as the byte count because the elements are char.
void ResetColours() {
    std::memcpy(CM, builtin_cm, SIZE);
    std::memcpy(GM, builtin_gm, SIZE);
    Col = 0;
    Gnd = 0;
}
