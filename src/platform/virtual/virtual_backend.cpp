#include "platform/virtual/virtual_backend.h"

#include <cstring>

namespace platform {

VirtualBackend::VirtualBackend() {
    for (int i = 0; i < kScreenBytes; i += 2) {
        screen[i] = 0x20;
        screen[i + 1] = 0x07;
    }
}

void VirtualBackend::read_screen(std::uint8_t *img) { std::memcpy(img, screen, kScreenBytes); }

void VirtualBackend::write_screen(const std::uint8_t *img) {
    std::memcpy(screen, img, kScreenBytes);
    ++screen_writes;
    if (on_screen_write) on_screen_write(*this);
}

void VirtualBackend::set_cursor_pos(int col, int row) {
    cursor_col = col;
    cursor_row = row;
}

void VirtualBackend::set_cursor_shape(std::uint8_t first, std::uint8_t last) {
    cursor_first = first;
    cursor_last = last;
}

int VirtualBackend::take_key() {
    if (on_wait) on_wait(*this);
    if (keys.empty()) throw ScriptEnd{};
    const ScriptKey k = keys.front();
    keys.pop_front();
    return k.brk ? kBreakKey : k.code;
}

int VirtualBackend::peek_key() {
    if (on_wait) on_wait(*this);
    if (keys.empty() || !keys.front().ahead) return 0;
    const ScriptKey &k = keys.front();
    // A waiting Break or a key of code 0 still counts as waiting.
    return k.brk || k.code == 0 ? -1 : k.code;
}

void VirtualBackend::sound(unsigned hz) { speaker.push_back({now_ms, hz}); }
void VirtualBackend::nosound() { speaker.push_back({now_ms, 0}); }
void VirtualBackend::delay(unsigned ms) {
    if (on_wait) on_wait(*this);
    now_ms += ms;
}
// Keys arrive only when waited for or typed ahead, so none comes during the wait.
unsigned VirtualBackend::delay_unless_key(unsigned ms) {
    if (peek_key() != 0) return 0;  // peek_key tells the waiters
    now_ms += ms;
    return ms;
}

}  // namespace platform
