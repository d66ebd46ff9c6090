// One control-file line, as playback reads it, from arbitrary bytes. Besides what the
// sanitizers find: the comment lies within the line and holds no line end; a line without a
// key code has no key and no delay (its comment is still shown); a line that decodes gives
// fields in range, and writing those fields back in the recorder's form
// ("%04X\t%u\t;comment\r\n") decodes to the same fields again.
#include <cstdio>
#include <string>
#include <string_view>

#include "control/control.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);  // its own allocation
    const std::string_view line(bytes);
    const ControlLine c = ParseControlLine(line);
    // A comment is one, with or without a key code before it: playback shows it either way.
    FUZZ_CHECK(c.comment.empty() ||
               (c.comment.data() >= line.data() && c.comment.data() + c.comment.size() <= line.data() + line.size()));
    FUZZ_CHECK(c.comment.find_first_of("\r\n") == std::string_view::npos);
    if (!c.ok) {
        FUZZ_CHECK(c.key == 0 && c.delay == 0);
        return 0;
    }
    FUZZ_CHECK(c.key >= -1 && c.key <= 0xFFFE);

    char head[32];
    std::snprintf(head, sizeof head, "%04X\t%u\t;", c.key < 0 ? 0xFFFF : c.key, c.delay);
    const std::string again = head + std::string(c.comment) + "\r\n";
    const ControlLine d = ParseControlLine(again);
    FUZZ_CHECK(d.ok && d.key == c.key && d.delay == c.delay && d.comment == c.comment);
    return 0;
}
