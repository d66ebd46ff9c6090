// The files a run ends with: the final screen as raw bytes (--raw), as text (--text), as a PNG
// picture (--png) and as an HTML page (--html), and the recording of every composition
// (--cast).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/options.h"
#include "render/picture.h"
#include "render/psf_font.h"

namespace render {

// The font of the --png picture, read and checked before the run, so that a missing one costs
// no run: false, said on standard error with where to get one, when it cannot draw the picture.
bool load_picture_font(const std::string &name, Font &font);

// Writes each output that o names, of the final screen img, the pictures in `colours`; each
// that cannot be written is said on standard error. False when any could not be.
bool write_outputs(const Options &o, const std::uint8_t *img, const Font &font, const Cast &cast, const Colours16 &colours);

// Writes the WAV file of what the speaker played, to end_ms on the run's clock, where o names
// one; said on standard error when it cannot be written. False then.
bool write_sound(const Options &o, const std::vector<platform::Tone> &speaker, std::uint64_t end_ms);

}  // namespace render
