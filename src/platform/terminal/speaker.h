// The PC speaker on a Linux terminal: the sound card where the user sits at this machine,
// else the console's tone generator, else the PC-speaker input device, else the terminal's
// bell, which can only ring.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace term {

// How the tones sound, as the command line chooses: auto, the card where the user is at this
// machine and the bell elsewhere; card, the card wherever the user is; speaker, the tone
// generator or the PC-speaker device; bell; off, neither a tone nor the bell. Where the card
// or the speaker cannot be had, the next in that order sounds.
enum class SoundChoice { Auto, Card, Speaker, Bell, Off };

// The choice a word names; none for a word that names none.
std::optional<SoundChoice> sound_choice_named(std::string_view word);
// The words, as "auto|card|speaker|bell|off".
std::string sound_words();

// The choice the next open_speaker follows (auto unless chosen).
void choose_sound(SoundChoice choice);

// What says where the user is: the environment's SSH_CONNECTION, SSH_TTY, DISPLAY and
// WAYLAND_DISPLAY (null when not set), and whether the terminal is a virtual console.
struct Whereabouts {
    const char *ssh_connection = nullptr, *ssh_tty = nullptr, *display = nullptr, *wayland_display = nullptr;
    bool virtual_console = false;
};
// The user sits at this machine: not logged in over SSH, and at its virtual console or at a
// display of its own (Wayland's, or an X display on this machine, ":N"; "host:N" is
// another's). Only there does a tone on this machine's card reach the user.
bool user_is_here(const Whereabouts &w);

// Chooses the speaker of the terminal open as file descriptor `terminal`; its bell when
// none of the others can be had. The sound card is not opened here: only for each tune.
void open_speaker(int terminal);
void close_speaker();

// A tone of hz (0: silence). The bell rings for a tone at most every 200 ms.
void sound(unsigned hz);

// The program waits ms with the tone as it is: what the sound card plays it for.
void speaker_waits(unsigned ms);

// Silence. Async-signal-safe, for the give-back on a signal's way out. A tune on the sound
// card plays out: the card stops by itself where the process ends.
void speaker_off();

}  // namespace term
