// Hexadecimal text of binary values: what is read back, what is refused, and
// the letter case written.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/hex.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::text::appendHex;
using engine::text::bytesFromHex;
using engine::text::hexDigitValue;
using engine::text::HexLetters;
using engine::text::hexText;

TEST(Hex, ReadsEitherCaseAndRefusesOddLengthsAndNonDigits) {
  struct Case {
    const char* text;
    std::optional<Bytes> bytes;
  };
  const Case cases[] = {
      {"", Bytes{}},
      {"00ff7F", Bytes{0x00, 0xff, 0x7f}},
      {"AbCd", Bytes{0xab, 0xcd}},
      {"09af", Bytes{0x09, 0xaf}},
      {"abc", std::nullopt},  // odd length
      {"a", std::nullopt},
      {"0g", std::nullopt},  // the letters after f / F
      {"G0", std::nullopt},
      {"/0", std::nullopt},  // the neighbours of the digit and letter ranges
      {":0", std::nullopt},
      {"@0", std::nullopt},
      {"`0", std::nullopt},
      {" 0", std::nullopt},
      {"0x", std::nullopt},
      {"\xC3\xA9", std::nullopt},  // é in UTF-8: two bytes, no digits
  };
  for (const Case& c : cases) EXPECT_EQ(bytesFromHex(c.text), c.bytes) << '"' << c.text << '"';
}

// Every byte value against the C library's reading of one digit.
TEST(Hex, DigitValuesMatchTheCLibrary) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const int expected = std::isxdigit(c) ? static_cast<int>(std::strtol(std::string(1, ch).c_str(), nullptr, 16)) : -1;
    EXPECT_EQ(hexDigitValue(ch), expected) << "byte " << c;
  }
}

TEST(Hex, WritesTwoDigitsPerByteInTheCaseAsked) {
  const Bytes bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hexText(bytes), "000fa0ff");
  EXPECT_EQ(hexText(bytes, HexLetters::Upper), "000FA0FF");
  EXPECT_EQ(hexText({}), "");
  std::string prefixed = "\\x";
  appendHex(prefixed, {0xbe, 0xef});
  EXPECT_EQ(prefixed, "\\xbeef");
}

TEST(Hex, EveryByteReadsBackInBothCases) {
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  EXPECT_EQ(bytesFromHex(hexText(all)), all);
  EXPECT_EQ(bytesFromHex(hexText(all, HexLetters::Upper)), all);
}

}  // namespace
