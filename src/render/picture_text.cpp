/*
 * Turns each cell's character byte into UTF-8 through the code page 866 table, skipping attributes
 * and keeping trailing blanks.
 */
#include "platform/cp866.h"
#include "render/picture.h"

namespace render {

std::string screen_text(const std::uint8_t *img) {
    std::string out;
    for (int row = 0; row < platform::kScreenHeight; ++row) {
        for (int col = 0; col < platform::kScreenWidth; ++col)
            cp866::append_utf8(out, cp866::to_unicode[img[(row * platform::kScreenWidth + col) * 2]]);
        out += '\n';
    }
    return out;
}

}  // namespace render
