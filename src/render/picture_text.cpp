/*
 * Turns the character bytes of the screen into UTF-8 through the CP866 table, passing over the
 * attributes.
 */
#include "platform/cp866.h"
#include "render/picture.h"

namespace render {

std::string screen_text(const std::uint8_t *img) {
    std::string out;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) cp866::append_utf8(out, cp866::to_unicode[img[(row * 80 + col) * 2]]);
        out += '\n';
    }
    return out;
}

}  // namespace render
