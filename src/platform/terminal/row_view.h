// A terminal of fewer rows than the screen, down to 20: it shows a view of the 80 x 25 screen,
// the rows that keep in sight what the user works on. The screen itself stays as the program
// draws it; only which of its rows reach the terminal changes.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "platform/screen_size.h"
#include "platform/terminal/frame_writer.h"

namespace term {

inline constexpr int kLeastRows = 20;  // the fewest rows a view is shown on; fewer get the notice

// The screen row the terminal's top row shows, on a terminal of `rows` rows (1 on one of 25 or
// more): for each span of `sight` in turn, most important first, the view keeps it whole where
// it fits, or shows only rows of it where it is taller than the view, or else comes as near
// as the spans before allow. Where they leave a choice, the view shows the bottom rows: on 24,
// the top bar is the row left out.
int view_first(int rows, std::span<const platform::RowSpan> sight);

// The 4000-byte screen image as a terminal shows it whose top row shows screen row `first`:
// rows first to 25 moved to the top, the rest blank.
void view_image(const std::uint8_t *img, int first, std::uint8_t *out);

// What a terminal of `rows` rows shows of the screen image img with the cursor c: the screen
// row its top row shows, and the image and cursor the frame writer writes for it (img and c
// themselves on 25 rows or more; else the view, made in buf). The view keeps in sight the
// cursor while it is shown, then what the program says the user works on (platform::sight).
struct View {
    int first;
    const std::uint8_t *img;
    Cursor cursor;
};
View view_of(const std::uint8_t *img, const Cursor &c, int rows, std::uint8_t *buf);

}  // namespace term
