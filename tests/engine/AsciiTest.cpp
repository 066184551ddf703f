// The ASCII case rules for names: only A-Z and a-z change, so UTF-8 text
// and bytes of other single-byte character sets pass through as they are.
#include <gtest/gtest.h>

#include "engine/ascii.h"

namespace {

using engine::text::equalsNoCase;
using engine::text::upperAscii;

TEST(Ascii, UpperCasesOnlyAsciiLetters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"tResztvevo_2", "TRESZTVEVO_2"},
      {"user name", "USER NAME"},
      {"el\xC5\x91"
       "ad\xC3\xB3",
       "EL\xC5\x91"
       "AD\xC3\xB3"},                    // előadó: the UTF-8 bytes stay
      {"\xE9\xF5@[`{", "\xE9\xF5@[`{"},  // Latin-2 bytes, the neighbours of the letters
  };
  for (const Case& c : cases) EXPECT_EQ(upperAscii(c.in), c.out) << c.in;
}

TEST(Ascii, EqualsWithoutRegardToAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"TRESZTVEVO", "tresztvevo", true},
      {"Razon", "RAZON", true},
      {"", "", true},
      {"Razon", "Razo", false},
      {"\xC3\xA9", "\xC3\x89", false},  // é and É: not an ASCII pair
      {"[", "{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equalsNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
