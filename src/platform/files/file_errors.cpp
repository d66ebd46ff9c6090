/*
 * Turns the file layer's error numbers into English, its own negative ones from a fixed list and
 * the system's positive ones through strerrordesc_np.
 */
#include "platform/files/file_errors.h"

#include <cstring>

namespace platform {

const char *error_text(int err) {
    if (err == kNotRegularFile) return "Not a regular file";
    if (err == kSymbolicLink) return "Is a symbolic link";
    if (err == kLockBusy) return "Another run is saving there";
    if (err == kBeingRecorded) return "Another run is recording into it";
    if (err == kNoLock) return "Needs a lock, none to be had";
    if (err == kNoNumberLeft) return "No number left for another numbered backup";
    if (err == kJournalInTheWay) return "Its journal's name is taken";
    const char *text = err > 0 ? ::strerrordesc_np(err) : nullptr;
    return text ? text : "Unknown error";
}

std::string failure_line(const char *lead, int err, std::size_t room) {
    const std::string tail = ".";
    std::string line = lead;
    // With the lead "Not saved: " (11 characters) and room 20, 8 characters are left for the
    // reason. A lead that fills the room leaves 0, where the unsigned subtraction would wrap.
    const std::size_t left = room > line.size() + tail.size() ? room - line.size() - tail.size() : 0;
    line += std::string(error_text(err)).substr(0, left);
    return line + tail;
}

}  // namespace platform
