#include "platform/colour_vision.h"

#include <cmath>

#include "platform/vga.h"

namespace vision {

namespace {

// An sRGB channel (0-255) as linear light, 0-1. WCAG 2 states the threshold as 0.03928, the
// sRGB standard as 0.04045: no 8-bit value lies between the two, so both give the same.
double linear(unsigned v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Linear light (clipped to 0-1) as an sRGB channel, rounded to 0-255.
unsigned encoded(double l) {
    l = l < 0 ? 0 : l > 1 ? 1 : l;
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return unsigned(std::lround(c * 255));
}

// The simulation matrices of Machado, Oliveira and Fernandes, "A Physiologically-based Model
// for Simulation of Color Vision Deficiency" (IEEE TVCG 15(6), 2009), for protanopia,
// deuteranopia and tritanopia, severity 1.0: they act on linear RGB, rows giving R, G and B.
using Matrix = double[3][3];
constexpr Matrix kProtan = {
    {0.152286, 1.052583, -0.204868},
    {0.114503, 0.786281, 0.099216},
    {-0.003882, -0.048116, 1.051998},
};
constexpr Matrix kDeutan = {
    {0.367322, 0.860646, -0.227968},
    {0.280085, 0.672501, 0.047413},
    {-0.011820, 0.042940, 0.968881},
};
constexpr Matrix kTritan = {
    {1.255528, -0.076749, -0.178779},
    {-0.078411, 0.930809, 0.147602},
    {0.004733, 0.691367, 0.303900},
};

}  // namespace

const char *word(Kind k) {
    switch (k) {
    case Kind::Normal: return "normal";
    case Kind::Protan: return "protan";
    case Kind::Deutan: return "deutan";
    case Kind::Tritan: return "tritan";
    case Kind::Achromat: return "achromat";
    }
    return "normal";
}

const char *condition(Kind k) {
    switch (k) {
    case Kind::Normal: return "normal colour vision";
    case Kind::Protan: return "protanopia";
    case Kind::Deutan: return "deuteranopia";
    case Kind::Tritan: return "tritanopia";
    case Kind::Achromat: return "achromatopsia";
    }
    return "normal colour vision";
}

std::optional<Kind> kind_named(std::string_view w) {
    for (const Kind k : kSimulated)
        if (w == word(k)) return k;
    return std::nullopt;
}

std::uint32_t seen(std::uint32_t rgb, Kind k) {
    if (k == Kind::Normal) return rgb;
    // Without colour vision only the luminance is left: a grey of the same luminance.
    if (k == Kind::Achromat) {
        const unsigned g = encoded(luminance(rgb));
        return g << 16 | g << 8 | g;
    }
    const double in[3] = {linear(rgb >> 16 & 0xFF), linear(rgb >> 8 & 0xFF), linear(rgb & 0xFF)};
    const Matrix &m = k == Kind::Protan ? kProtan : k == Kind::Deutan ? kDeutan : kTritan;
    std::uint32_t out = 0;
    for (int row = 0; row < 3; ++row) out = out << 8 | encoded(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    return out;
}

std::array<std::uint32_t, 16> vga_seen(Kind k) {
    std::array<std::uint32_t, 16> out{};
    for (std::size_t i = 0; i < 16; ++i) out[i] = seen(vga::rgb[i], k);
    return out;
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

}  // namespace vision
