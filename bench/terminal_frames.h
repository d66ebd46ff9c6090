// What the terminal output benchmarks share: screen images with their cursor as frames, the
// frame writer driven with them, and a lower bound for the bytes a frame needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal/frame_writer.h"
#include "platform/virtual/virtual_backend.h"

namespace bench {

// One screen image as the program left it, with the cursor as it stood then.
struct Frame {
    std::array<std::uint8_t, platform::kScreenBytes> img;
    term::Cursor cursor;
};

// The image and cursor of the virtual machine's screen now.
Frame frame_of(const platform::VirtualBackend &b);

const term::Glyphs &utf8_glyphs();

// The frame writer's layout for an 80 x 25 terminal of type xterm-256color in colour mode
// `mode`, UTF-8 glyphs, REP for the characters `repeat` says: every one where the terminal
// has answered as xterm, the one-byte ones in tmux, none where it is not known.
term::Layout layout_for(term::Colours mode, term::Repeat repeat = term::Repeat::Every);

// The lower bound for bringing the terminal from one image to the next: one character per
// changed cell, one cursor move (ESC [ row ; col H) per run of changed cells along a row, one
// colour change (ESC [ ... m with only the colours that change) each time the colours a
// changed cell needs differ from those in force (a blank needs no foreground). Nothing is
// known of the terminal before the first image: all of it changes.
class LowerBound {
public:
    explicit LowerBound(term::Colours mode) : mode_(mode) {}
    std::size_t frame(const std::uint8_t *img, bool blink_on = true);

private:
    term::Colours mode_;
    bool valid_ = false;
    std::array<term::Cell, 2000> shown_{};
    int fg_ = -1, bg_ = -1;
};

}  // namespace bench
