// The text screen the program paints: 25 rows of 80 cells, each cell two bytes, character
// then attribute. Every layer that counts cells or bytes of it takes the figures from here.
#pragma once

namespace platform {

inline constexpr int kScreenWidth = 80;   // columns
inline constexpr int kScreenHeight = 25;  // rows
inline constexpr int kScreenCells = kScreenWidth * kScreenHeight;
inline constexpr int kScreenBytes = kScreenCells * 2;

}  // namespace platform
