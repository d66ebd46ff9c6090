/*
 * Composes the whole notice as one string first, then wraps it greedily, so the caller gets
 * finished terminal output and nothing is written here.
 */
#include "platform/terminal/small_notice.h"

#include <algorithm>
#include <cstddef>

#include "platform/terminal/row_view.h"

namespace term {

std::string small_notice(int cols, int rows, bool at_start) {
    const std::string width = std::to_string(platform::kScreenWidth), height = std::to_string(platform::kScreenHeight);
    const std::string least = width + " x " + std::to_string(kLeastRows);
    std::string text = "vegu-colour needs at least " + least + "; this terminal is " + std::to_string(cols) + " x " +
                       std::to_string(rows) + ". ";
    text += at_start ? "Make it bigger to go on, or press q to leave."
                     : "The run goes on once it is " + least + " again; an Alt-X typed now asks then whether to save.";
    text += " The " + width + " x " + height + " screen shows whole on " + height + " rows, and on " +
            std::to_string(kLeastRows) + " to " + std::to_string(platform::kScreenHeight - 1) +
            " the rows around what you work on. In the editor, ? lists every key.";
    // Colours are reset before the clear, as a terminal may erase in the background in force.
    std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
    int row = 1;
    for (std::size_t at = 0; at < text.size() && row <= rows; ++row) {
        std::size_t end = std::min(text.size(), at + std::size_t(cols));
        // The search includes the character just past the line, so a word ending at the edge stays
        // whole. At 10 columns "vegu-colour" has no blank and splits after 10 characters; "r needs
        // at" then fills the next line.
        if (end < text.size()) {
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        out += "\x1b[" + std::to_string(row) + ";1H" + text.substr(at, end - at);
        // After the last piece this gives npos, which ends the loop.
        at = text.find_first_not_of(' ', end);
    }
    return out;
}

}  // namespace term
