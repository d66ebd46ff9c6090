/*
 * Turns tone requests into sound by one of several routes, or into silence. open_speaker fixes the
 * route in speaker_kind from the choice made earlier with choose_sound, and sound then sends each
 * tone to the card, to speaker_tone or to the bell. The route can still change during a run: when
 * card_sound refuses a tone, pc_speaker picks a replacement. The state is global to the file and
 * has no lock, and close_speaker sets the route back to the bell.
 */
#include "platform/terminal/speaker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/files/write.h"
#include "platform/terminal/sound_card.h"

namespace term {

namespace {

enum class Speaker { Card, Console, InputDevice, Bell, Off };
Speaker speaker_kind = Speaker::Bell;
SoundChoice chosen = SoundChoice::Auto;
int terminal_fd = -1;  // the terminal: the console's tone generator, or where the bell rings
int speaker_fd = -1;   // the PC-speaker input device
std::uint64_t last_bell = 0;

constexpr unsigned kBellGapMs = 200;  // the bell stands in for the speaker at most this often

struct SoundWord {
    const char *word;
    SoundChoice choice;
};
// sound_words joins these in this order, so the order here is the order the user reads. A word
// must match exactly, case included.
constexpr SoundWord kSoundWords[] = {{"auto", SoundChoice::Auto},
                                     {"card", SoundChoice::Card},
                                     {"speaker", SoundChoice::Speaker},
                                     {"bell", SoundChoice::Bell},
                                     {"off", SoundChoice::Off}};

// The console's tone generator answers only on a virtual console.
bool tone_generator() { return ::ioctl(terminal_fd, KIOCSOUND, 0) == 0; }

// The PC speaker: the console's tone generator, else the PC-speaker input device, else the bell.
Speaker pc_speaker() {
    if (tone_generator()) return Speaker::Console;
    speaker_fd = ::open("/dev/input/by-path/platform-pcspkr-event-spkr", O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    return speaker_fd >= 0 ? Speaker::InputDevice : Speaker::Bell;
}

// A variable set to an empty string counts as not set.
bool set(const char *v) { return v && *v; }

// Async-signal-safe.
void speaker_tone(unsigned hz) {
    switch (speaker_kind) {
    // The ioctl takes a period in clock ticks, not a frequency: 440 Hz gives 1193182 / 440 = 2711.
    // Zero is passed on as it is, which stops the tone and avoids dividing by zero.
    case Speaker::Console: ::ioctl(terminal_fd, KIOCSOUND, hz ? int(1193182 / hz) : 0); break;
    case Speaker::InputDevice: {
        input_event ev{};
        ev.type = EV_SND;
        ev.code = SND_TONE;
        ev.value = int(hz);
        [[maybe_unused]] const ssize_t w = ::write(speaker_fd, &ev, sizeof ev);
        break;
    }
    case Speaker::Card:
    case Speaker::Bell:
    case Speaker::Off: break;
    }
}

}  // namespace

std::optional<SoundChoice> sound_choice_named(std::string_view word) {
    for (const SoundWord &w : kSoundWords)
        if (word == w.word) return w.choice;
    return std::nullopt;
}

std::string sound_words() {
    std::string s;
    for (const SoundWord &w : kSoundWords) {
        if (!s.empty()) s += '|';
        s += w.word;
    }
    return s;
}

void choose_sound(SoundChoice choice) { chosen = choice; }

bool user_is_here(const Whereabouts &w) {
    if (set(w.ssh_connection) || set(w.ssh_tty)) return false;
    // ":0" and "unix:0" are local, while "localhost:10.0" is not.
    const bool local_x = set(w.display) && (w.display[0] == ':' || std::strncmp(w.display, "unix:", 5) == 0);
    return w.virtual_console || set(w.wayland_display) || local_x;
}

void open_speaker(int terminal) {
    terminal_fd = terminal;
    switch (chosen) {
    case SoundChoice::Auto: {
        Whereabouts w;
        w.ssh_connection = std::getenv("SSH_CONNECTION");
        w.ssh_tty = std::getenv("SSH_TTY");
        w.display = std::getenv("DISPLAY");
        w.wayland_display = std::getenv("WAYLAND_DISPLAY");
        w.virtual_console = tone_generator();
        speaker_kind = user_is_here(w) ? Speaker::Card : Speaker::Bell;
        break;
    }
    case SoundChoice::Card: speaker_kind = Speaker::Card; break;
    case SoundChoice::Speaker: speaker_kind = pc_speaker(); break;
    case SoundChoice::Bell: speaker_kind = Speaker::Bell; break;
    case SoundChoice::Off: speaker_kind = Speaker::Off; break;
    }
}

void close_speaker() {
    // Called whatever the route is now, since the card may have played before sound moved on to
    // the PC speaker.
    card_close();
    if (speaker_fd >= 0) ::close(speaker_fd);
    // Forgotten once closed, so that a second call cannot close a descriptor number since reused.
    speaker_fd = -1;
    speaker_kind = Speaker::Bell;
}

void sound(unsigned hz) {
    if (speaker_kind == Speaker::Off) return;
    // A card that cannot play hands the tones to the PC speaker, for the rest of the run.
    if (speaker_kind == Speaker::Card) {
        // The refused tone itself goes on to the new route below, so it is not lost.
        if (card_sound(hz)) return;
        speaker_kind = pc_speaker();
    }
    // Handled before the bell, so that the end of a tone never rings it.
    if (hz == 0) return speaker_tone(0);
    if (speaker_kind != Speaker::Bell) return speaker_tone(hz);
    const std::uint64_t now = platform::monotonic_ms();
    // Only a ring moves last_bell: after one at 1000 ms, a tone at 1150 is dropped and one at 1200
    // rings.
    if (last_bell && now - last_bell < kBellGapMs) return;
    last_bell = now;
    platform::write_all(terminal_fd, "\a", 1);
}

void speaker_waits(unsigned ms) {
    if (speaker_kind == Speaker::Card) card_waits(ms);
}

void speaker_off() { speaker_tone(0); }

}  // namespace term
