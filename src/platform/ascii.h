// The letter case of ASCII letters; every other byte or character, code page 866's Cyrillic
// among them, stays as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace ascii {

template <class C>
constexpr C upper(C c) {
    return c >= 'a' && c <= 'z' ? C(c - 'a' + 'A') : c;
}

template <class C>
constexpr C lower(C c) {
    return c >= 'A' && c <= 'Z' ? C(c - 'A' + 'a') : c;
}

// Whether a and b are the same text but for the case of ASCII letters.
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

}  // namespace ascii
