// The runner's --type key list from arbitrary bytes, and the same bytes as a --keys file.
// Besides what the sanitizers find: every key is a 16-bit code or carries a mouse event on the
// screen, a Break carries no code, and the keys of two lists joined by a blank are the keys of
// each list in turn.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/mouse.h"
#include "render/key_list.h"

namespace {
bool same(const std::vector<platform::ScriptKey> &a, const std::vector<platform::ScriptKey> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].ahead != b[i].ahead || a[i].brk != b[i].brk) return false;
    return true;
}

void check_codes(const std::vector<platform::ScriptKey> &keys) {
    for (const platform::ScriptKey &k : keys) {
        FUZZ_CHECK((k.code >= 0 && k.code <= 0xFFFF) || platform::mouse_of(k.code));
        FUZZ_CHECK(!k.brk || k.code == 0);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte splits the rest in two lists.
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const std::string first = bytes.substr(0, cut), second = bytes.substr(cut);

    std::vector<platform::ScriptKey> all, a, b;
    std::string error;
    const bool ok_all = render::parse_key_list(first + " " + second, all, error);
    const bool ok_a = render::parse_key_list(first, a, error);
    const bool ok_b = render::parse_key_list(second, b, error);
    FUZZ_CHECK(ok_all == (ok_a && ok_b));
    if (ok_all) {
        check_codes(all);
        a.insert(a.end(), b.begin(), b.end());
        FUZZ_CHECK(same(all, a));
    }

    std::vector<platform::ScriptKey> lines;
    if (render::parse_key_file(bytes, lines, error)) check_codes(lines);
    return 0;
}
