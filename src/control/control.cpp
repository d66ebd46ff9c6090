#include "control/control.h"

#include <optional>

#include "platform/files/line_files.h"
#include "platform/keys.h"
#include "platform/platform.h"

Mode mode = Mode::Keyboard;
std::FILE *hnd = nullptr;
bool ControlOpened = false;
long RecordedKeys = 0;
long RecordedComments = 0;
int ControlFault = 0;

namespace {
StopHandler alt_x_stop = nullptr;
RecordFaultHandler record_fault = nullptr;
}  // namespace

void ResetControl() {
    mode = Mode::Keyboard;
    if (hnd) std::fclose(hnd);
    hnd = nullptr;
    ControlOpened = false;
    RecordedKeys = RecordedComments = 0;
    ControlFault = 0;
    alt_x_stop = nullptr;
    record_fault = nullptr;
}

void on_alt_x(StopHandler stop) { alt_x_stop = stop; }
void on_record_fault(RecordFaultHandler handler) { record_fault = handler; }

void StopPlayback() {
    if (alt_x_stop) alt_x_stop();
}

void RecordingFailed(int err) {
    ControlFault = err;
    if (record_fault) record_fault(err);
    platform::exit(1);
}

int InitControl() {
    ControlOpened = false;
    RecordedKeys = 0;
    RecordedComments = 0;
    ControlFault = 0;
    if (mode == Mode::Playback) {
        // Playback, from a regular file only.
        hnd = platform::open_regular_for_reading(ControlFileName, ControlFault);
    } else if (mode == Mode::Recording) {
        // Recording: a new file, or a regular one emptied, never reached through a link.
        hnd = platform::create_for_recording(ControlFileName, ControlFault);
    } else {
        // Keyboard mode opens nothing.
        return 1;
    }
    ControlOpened = hnd != nullptr;
    return ControlOpened ? 1 : 0;
}

int CloseControl() {
    if (mode != Mode::Keyboard && hnd) {
        const int err = platform::close_stream(hnd);
        hnd = nullptr;
        if (err && mode == Mode::Recording) {
            ControlFault = err;
            return 0;
        }
    }
    return 1;
}

ControlLine ParseControlLine(std::string_view line) {
    ControlLine r{false, 0, 0, {}};
    // The line ends at its first CR (or at its LF).
    line = line.substr(0, line.find_first_of("\r\n"));
    // The comment is all that follows the first ";".
    const std::size_t semi = line.find(';');
    if (semi != std::string_view::npos) {
        r.comment = line.substr(semi + 1);
        line = line.substr(0, semi);
    }
    // The key code: one to four hexadecimal digits of either case at the start.
    std::size_t i = 0;
    const std::optional<int> key = keys::hex_code(line, i);
    if (!key) return r;
    r.ok = true;
    r.key = *key == 0xFFFF ? -1 : *key;
    // The delay: decimal digits after one tab or comma; 0 when there are none.
    if (i < line.size() && (line[i] == '\t' || line[i] == ',')) {
        ++i;
        unsigned delay = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && delay < 100000000u)
            delay = delay * 10 + unsigned(line[i++] - '0');
        r.delay = delay;
    }
    return r;
}
