#include "control/control.h"

#include <string>

#include "main/main.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "table/table.h"
#include "wnd/wnd.h"

int mode = 0;
std::FILE *hnd = nullptr;
bool ControlOpened = false;
long RecordedKeys = 0;
long RecordedComments = 0;
int ControlFault = 0;

namespace {

const char *const CannotOpen = " Cannot Open Control File insdemo.ins. Hit Key to Continue. ";
const char *const CannotCreate = " Cannot Create Control File insdemo.ins. Hit Key to Exit. ";
const char *const NotWritten = " Control File insdemo.ins Not Written: ";

// A message box placed like the command-line errors. Its key comes from the keyboard: there
// is no control file to record it into or to replay it from.
void Tell(const char *txt) {
    const int num = Say(12, 0, 7, 0, txt, 0, 0, 0, 1);
    if (num == 0) return;
    platform::bioskey(0);
    CloseWindow(num);
}

}  // namespace

int Bioskey(int m) {
    switch (mode) {
    case 0: return platform::bioskey(m);
    case 1: return PlayControlFile();
    case 2: return MakeControlFile(m);
    default: return 0;
    }
}

int InitControl() {
    ControlOpened = false;
    RecordedKeys = 0;
    RecordedComments = 0;
    ControlFault = 0;
    if (mode == 1) {
        // Playback, from a regular file only: without one there is nothing to show. The save
        // question of the exit path then takes its answer from the keyboard (hnd stays null).
        hnd = platform::open_regular_for_reading(ControlFileName, ControlFault);
        ControlOpened = hnd != nullptr;
        if (!hnd) {
            Tell(CannotOpen);
            EOP();
        }
    } else if (mode == 2) {
        // Recording: a new file, or a regular one emptied, never reached through a link.
        // Without one no key could be kept, so the run ends before the editing loop.
        hnd = platform::create_for_recording(ControlFileName, ControlFault);
        ControlOpened = hnd != nullptr;
        if (!hnd) {
            Tell(CannotCreate);
            CloseAllWindows();
            platform::exit(1);
        }
    }
    // Keyboard mode opens nothing.
    return 1;
}

int CloseControl() {
    if ((mode == 1 || mode == 2) && hnd) {
        const int err = platform::close_stream(hnd);
        hnd = nullptr;
        if (err && mode == 2) {
            ControlFault = err;
            return 0;
        }
    }
    return 1;
}

void RecordingFailed(int err) {
    ControlFault = err;
    Tell(platform::failure_line(NotWritten, err).c_str());
    CloseAllWindows();
    if (hnd) platform::close_stream(hnd);
    hnd = nullptr;
    platform::exit(1);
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
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::size_t i = 0;
    int key = 0;
    while (i < line.size() && i < 4 && hex(line[i]) >= 0) key = key * 16 + hex(line[i++]);
    if (i == 0 || (i < line.size() && hex(line[i]) >= 0)) return r;  // no digits, or too many
    r.ok = true;
    r.key = key == 0xFFFF ? -1 : key;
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
