/*
 * Checks the picture's font ahead of the run and writes the requested files after it. An empty
 * name in Options means that output is not wanted and counts as success. Each output is tried on
 * its own: a failure is said on standard error and kept in the result, and the rest are still
 * written.
 */
#include "render/outputs.h"

#include <cstdio>
#include <fstream>

#include "platform/shown_name.h"
#include "render/wav.h"

namespace render {

namespace {

bool write_file(const std::string &name, const std::string &bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so the state is tested after it; a failed open or write
    // leaves the stream failed until then.
    out.close();
    return bool(out);
}

// Writes one output; false, said, when it cannot be written.
bool write_output(const std::string &name, const std::string &bytes) {
    if (write_file(name, bytes)) return true;
    std::fprintf(stderr, "vegu-colour-render: cannot write %s\n", platform::shown_name(name).c_str());
    return false;
}

// The PNG picture; false, said with the reason, when it cannot be written.
bool write_picture(const std::string &name, const std::uint8_t *img, const Font &font, const Colours16 &colours) {
    std::string error;
    if (write_png(name, img, font, error, colours)) return true;
    std::fprintf(stderr, "vegu-colour-render: cannot write %s: %s\n", platform::shown_name(name).c_str(), error.c_str());
    return false;
}

}  // namespace

bool load_picture_font(const std::string &name, Font &font) {
    std::string problem;
    // A font that loads can still have the wrong glyph size, so problem is filled either by the
    // loader or by the size check.
    if (load_psf(name, font, problem)) problem = font_problem(font);
    if (problem.empty()) return true;
    const std::string size = std::to_string(kCellWidth) + " x " + std::to_string(kCellHeight);
    std::fprintf(stderr,
                 "vegu-colour-render: --png needs an %s PSF console font; %s: %s\n"
                 "vegu-colour-render: the Debian package %s installs one as %s; or name a font with --font FILE\n",
                 size.c_str(), platform::shown_name(name).c_str(), problem.c_str(), kConsoleFontPackage, kConsoleFont);
    return false;
}

bool write_outputs(const Options &o, const std::uint8_t *img, const Font &font, const Cast &cast, const Colours16 &colours) {
    // In each line below the write stands left of "&& ok", so an earlier failure cannot
    // short-circuit it away. The raw image is passed with its length, since it may hold zero
    // bytes.
    bool ok = true;
    if (!o.raw.empty())
        ok = write_output(o.raw, std::string(reinterpret_cast<const char *>(img), platform::kScreenBytes)) && ok;
    if (!o.text.empty()) ok = write_output(o.text, screen_text(img)) && ok;
    if (!o.png.empty()) ok = write_picture(o.png, img, font, colours) && ok;
    if (!o.html.empty()) ok = write_output(o.html, screen_html(img, colours)) && ok;
    if (!o.cast.empty()) ok = write_output(o.cast, cast.text) && ok;
    return ok;
}

// Without a name the || stops before wav_of, so no sound is built for nothing.
bool write_sound(const Options &o, const std::vector<platform::Tone> &speaker, std::uint64_t end_ms) {
    return o.wav.empty() || write_output(o.wav, wav_of(speaker, end_ms));
}

}  // namespace render
