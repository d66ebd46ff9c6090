#include "platform/terminal/speaker.h"

#include <cstdint>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/files/write.h"

namespace term {

namespace {

enum class Speaker { Console, InputDevice, Bell };
Speaker speaker_kind = Speaker::Bell;
int terminal_fd = -1;  // the terminal: the console's tone generator, or where the bell rings
int speaker_fd = -1;   // the PC-speaker input device
std::uint64_t last_bell = 0;

constexpr unsigned kBellGapMs = 200;  // the bell stands in for the speaker at most this often

// Async-signal-safe.
void speaker_tone(unsigned hz) {
    switch (speaker_kind) {
    case Speaker::Console: ::ioctl(terminal_fd, KIOCSOUND, hz ? int(1193182 / hz) : 0); break;
    case Speaker::InputDevice: {
        input_event ev{};
        ev.type = EV_SND;
        ev.code = SND_TONE;
        ev.value = int(hz);
        [[maybe_unused]] const ssize_t w = ::write(speaker_fd, &ev, sizeof ev);
        break;
    }
    case Speaker::Bell: break;
    }
}

}  // namespace

void open_speaker(int terminal) {
    terminal_fd = terminal;
    if (::ioctl(terminal_fd, KIOCSOUND, 0) == 0) {
        speaker_kind = Speaker::Console;
    } else if ((speaker_fd = ::open("/dev/input/by-path/platform-pcspkr-event-spkr", O_WRONLY | O_CLOEXEC | O_NONBLOCK)) >=
               0) {
        speaker_kind = Speaker::InputDevice;
    }
}

void close_speaker() {
    if (speaker_fd >= 0) ::close(speaker_fd);
    speaker_fd = -1;
    speaker_kind = Speaker::Bell;
}

void sound(unsigned hz) {
    if (hz == 0) return speaker_tone(0);
    if (speaker_kind != Speaker::Bell) return speaker_tone(hz);
    const std::uint64_t now = platform::monotonic_ms();
    if (last_bell && now - last_bell < kBellGapMs) return;
    last_bell = now;
    platform::write_all(terminal_fd, "\a", 1);
}

void speaker_off() { speaker_tone(0); }

}  // namespace term
