// The PC speaker on a Linux terminal: the console's tone generator, else the PC-speaker input
// device, else the terminal's bell, which can only ring.
#pragma once

namespace term {

// Chooses the speaker of the terminal open as file descriptor `terminal`; its bell when
// neither tone generator can be had.
void open_speaker(int terminal);
void close_speaker();

// A tone of hz (0: silence). The bell rings for a tone at most every 200 ms.
void sound(unsigned hz);

// Silence. Async-signal-safe, for the give-back on a signal's way out.
void speaker_off();

}  // namespace term
