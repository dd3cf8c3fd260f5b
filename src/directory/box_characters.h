#pragma once
// The code page 437 characters the directory's boxes, shadows and rules are drawn with.
#include <cstddef>
#include <string>

namespace directory {

constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';

inline std::string Repeat(char c, std::size_t count) { return std::string(count, c); }
inline std::string Blanks(std::size_t count) { return std::string(count, ' '); }

}  // namespace directory
