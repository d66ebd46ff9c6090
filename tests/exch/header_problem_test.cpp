// Why a colour file's first line is not the header: the whole file is ignored then, and the
// report at the end of the run says why.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "exch/exch.h"

namespace {

TEST(HeaderProblem, SaysHowTheFirstLineDiffers) {
    struct Case {
        std::string_view line;
        const char *why;  // null: the header
    };
    const Case cases[] = {
        {"VEGU-V5.0 Colour Configuration File\r\n", nullptr},
        {"VEGU-V5.0 Colour Configuration File\n", "saved with Unix line ends, LF without CR"},
        {"vegu-v5.0 colour configuration file\r\n", "the header in other letter case"},
        {"VEGU-V5.0 Colour Configuration File", "the first line is not the header"},
        {"WHITE BLUE ; entry\r\n", "the first line is not the header"},
        {"", "an empty file"},
        {std::string_view("\0\0\0\0", 4), "not a text file, a NUL byte in the first line"},
        {std::string_view("VEGU-V5.0\0Colour Configuration File\r\n", 37), "not a text file, a NUL byte in the first line"},
    };
    for (const Case &c : cases) {
        const char *why = HeaderProblem(c.line);
        EXPECT_EQ(why ? std::string(why) : "(none)", c.why ? std::string(c.why) : "(none)") << std::string(c.line);
    }
}

}  // namespace
