// Small text helpers of the data layer: names compared without regard to
// case, and UTF-8 text measured and cut in characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace data {

// True when both names are equal after Unicode case folding.
bool SameText(std::string_view a, std::string_view b);

// Number of characters (code points) in UTF-8 text.
std::size_t CharCount(std::string_view utf8);

// The first `count` characters of UTF-8 text (the whole text when shorter).
std::string CutToChars(std::string_view utf8, std::size_t count);

}  // namespace data
