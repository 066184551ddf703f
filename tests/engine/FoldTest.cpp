// Case folding of search texts and names (the engine's own and the SQL
// function's), code point counting and the upper bound of a prefix search,
// with expectations worked out from the Unicode tables by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Fold.h"

namespace {

using engine::text::codePointCount;
using engine::text::foldCase;
using engine::text::prefixUpperBound;

TEST(Fold, HungarianAndOtherLettersFoldAsUnicodeSays) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"", ""},
      {"ABC xyz 09 @[`{", "abc xyz 09 @[`{"},                            // ASCII only
      {"Kovács ANNA", "kovács anna"},                                     // ASCII letters in a non-ASCII text
      {"ŐRY ŰR Őry", "őry űr őry"},                                       // double acute: U+0150/U+0170
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árvíztűrő tükörfúrógép"},
      {"Straße", "strasse"},                                              // ß expands to two letters
      {"STRASSE", "strasse"},
      {"\xE1\xBA\x9E", "ss"},                                             // capital sharp s U+1E9E
      {"ΣΟΦΟΣ σοφος", "σοφοσ σοφοσ"},                                     // final sigma folds too
      {"\xC4\xB0", "i\xCC\x87"},                                          // dotted capital I: i + U+0307
      {"A\xFF" "B", "a\xEF\xBF\xBD" "b"},                                 // a malformed byte: U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foldCase(c.text), c.folded);
  }
}

TEST(Fold, CodePointsAreCountedNotBytes) {
  EXPECT_EQ(codePointCount(""), 0u);
  EXPECT_EQ(codePointCount("Nagy"), 4u);
  EXPECT_EQ(codePointCount("Őrs"), 3u);
  EXPECT_EQ(codePointCount("\xF0\x9F\x98\x80!"), 2u);  // a four-byte code point and one more
}

// The bound is the prefix with its last code point raised by one; a last
// code point that cannot be raised is dropped and the one before it raised.
TEST(Fold, APrefixBoundLiesAboveEveryTextBeginningWithIt) {
  struct Case {
    std::string prefix;
    std::optional<std::string> bound;
  } cases[] = {
      {"ab", "ac"},
      {"Ő", "ő"},                                       // U+0150 -> U+0151
      {"a\x7F", "a\xC2\x80"},                           // one byte grows to two
      {"\xED\x9F\xBF", "\xEE\x80\x80"},                 // U+D7FF -> U+E000, past the surrogates
      {"a\xF4\x8F\xBF\xBF", "b"},                       // U+10FFFF cannot be raised
      {"\xF4\x8F\xBF\xBF", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(prefixUpperBound(c.prefix), c.bound);
    if (c.bound) {
      EXPECT_LT(c.prefix + "\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF", *c.bound);
    }
  }
}

}  // namespace
