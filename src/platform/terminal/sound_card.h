// The sound card as the speaker: its tones as square waves at the device's own rate, through
// the system's sound library (libasound, which PipeWire and PulseAudio systems play through as
// well). The library is loaded when the first tone is to be played, so that the program builds
// and runs where it is not installed. A thread of its own opens the device and plays, so that
// neither holds up the screen; the device is opened for each tune and closed after it.
#pragma once

namespace term {

// A tone of hz from now on; 0 ends the tune. False once the card has proved unusable (no
// library, no device), which it stays for the rest of the run: the tone is then not played.
bool card_sound(unsigned hz);

// The program waits ms with the tone as it is. A tone lasts as long as the program waits
// with it on, the waits counted as asked for; where it did not wait, as the time that passed.
void card_waits(unsigned ms);

// The tune still playing played out (waiting a second at most), and the thread ended.
void card_close();

}  // namespace term
