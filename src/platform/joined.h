// Words joined as a sentence lists them: "a", "a and b", "a, b and c".
#pragma once

#include <span>
#include <string>

inline std::string joined(std::span<const std::string> items) {
    std::string s;
    for (std::size_t k = 0; k < items.size(); ++k) s += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return s;
}
