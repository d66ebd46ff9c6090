// The runner's pictures as a person with a colour-vision deficiency sees them (--vision): the
// same cells in the colours that vision sees; the screen image and the files as without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/colour_vision.h"
#include "platform/vga.h"
#include "render/picture_screen.h"
#include "support/screen.h"

namespace {

std::string hex(std::uint32_t rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06X", unsigned(rgb));
    return s;
}

// One run's outputs, with or without a vision.
struct Outputs {
    std::string raw, text, html, cast;
    vt::Rgb png;
};
Outputs run(const std::vector<std::string> &vision) {
    vt::TempDir d, dir;
    std::vector<std::string> args = {
        "--dir", dir.path(),      "--type", "Right Down Enter PgDn", "--raw",  d.file("s.raw"), "--text", d.file("s.txt"),
        "--png", d.file("s.png"), "--html", d.file("s.html"),        "--cast", d.file("s.cast")};
    args.insert(args.end(), vision.begin(), vision.end());
    EXPECT_EQ(vt::render(args).output, "stopped: waiting for a key\n");
    Outputs o{d.read("s.raw"), d.read("s.txt"), d.read("s.html"), d.read("s.cast"), {}};
    EXPECT_TRUE(vt::read_png(d.file("s.png"), o.png));
    return o;
}

TEST(PictureVision, SameCellsInTheColoursTheVisionSees) {
    const Outputs normal = run({}), deutan = run({"--vision", "deutan"});
    const auto seen = vision::vga_seen(vision::Kind::Deutan);
    ASSERT_EQ(normal.raw.size(), 4000u);
    EXPECT_EQ(deutan.raw, normal.raw);
    EXPECT_EQ(deutan.text, normal.text);

    // The PNG: each pixel the seen colour of the VGA colour it has without the vision.
    ASSERT_EQ(deutan.png.px.size(), normal.png.px.size());
    int wrong = 0;
    for (std::size_t i = 0; i < normal.png.px.size(); ++i) {
        std::size_t v = 0;
        while (v < 16 && vga::rgb[v] != normal.png.px[i]) ++v;
        wrong += v == 16 || deutan.png.px[i] != seen[v];
    }
    EXPECT_EQ(wrong, 0) << "pixels not in the seen colour of their VGA colour";

    // The page and the recording: the same text, every colour named the seen one.
    auto with_normal_colours = [&](std::string s, bool rgb_triples) {
        for (std::size_t v = 16; v-- > 0;) {
            const std::uint32_t from = seen[v], to = vga::rgb[v];
            char f[16], t[16];
            if (rgb_triples) {
                std::snprintf(f, sizeof f, "2;%u;%u;%u", from >> 16, from >> 8 & 0xFF, from & 0xFF);
                std::snprintf(t, sizeof t, "2;%u;%u;%u", to >> 16, to >> 8 & 0xFF, to & 0xFF);
            } else {
                std::snprintf(f, sizeof f, ":%s}", hex(from).c_str());
                std::snprintf(t, sizeof t, ":%s}", hex(to).c_str());
            }
            for (std::size_t at = 0; (at = s.find(f, at)) != std::string::npos; at += std::strlen(t))
                s.replace(at, std::strlen(f), t);
        }
        return s;
    };
    EXPECT_NE(deutan.html.find(".b1{background:" + hex(seen[1]) + "}"), std::string::npos);
    EXPECT_EQ(deutan.html.find(hex(vga::rgb[1])), std::string::npos) << "the VGA blue";
    EXPECT_EQ(with_normal_colours(deutan.html, false), normal.html);
    EXPECT_NE(deutan.cast.find("2;0;38;168"), std::string::npos) << "the seen blue, 0026A8";
    EXPECT_EQ(with_normal_colours(deutan.cast, true), normal.cast);
}

// The files of a run are those of a run without the vision; a vision the runner does not
// know is a usage error.
TEST(PictureVision, FilesUnchangedAndUnknownKindsRefused) {
    vt::TempDir a, b, pictures;
    vt::render({"--dir", a.path(), "--date", "2024-03-01", "--type", "Right Enter Alt-X y", "--", "mode=make"});
    vt::render({"--dir", b.path(), "--date", "2024-03-01", "--type", "Right Enter Alt-X y", "--vision", "tritan", "--png",
                pictures.file("s.png"), "--", "mode=make"});
    ASSERT_TRUE(a.exists("vegu.col") && a.exists("insdemo.ins"));
    EXPECT_EQ(b.read("vegu.col"), a.read("vegu.col"));
    EXPECT_EQ(b.read("insdemo.ins"), a.read("insdemo.ins"));
    for (const char *kind : {"all", "normal", "deuteranopia"}) {
        const vt::Render r = vt::render_all({"--vision", kind, "--raw", pictures.file("x.raw")});
        EXPECT_NE(r.output.find("--vision takes protan, deutan, tritan or achromat, not '" + std::string(kind) + "'"),
                  std::string::npos)
            << r.output;
        EXPECT_FALSE(pictures.exists("x.raw"));
    }
    EXPECT_EQ(vt::run_process({VEGU_RENDER_BINARY, "--vision", "red"}, vt::Capture::Err).status, 64);
}

}  // namespace
