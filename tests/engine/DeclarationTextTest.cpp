// The plain scans of the SQL text SQLite keeps for tables and indexes read
// what the regular expressions they replaced read, on the usual forms and
// on the odd ones (quotes, line breaks, case, blanks of every kind).
#include <gtest/gtest.h>

#include <regex>

#include "sqlite/DeclarationText.h"

namespace {

using namespace engine::sqlite;

std::string trimmed(const std::string& s) {
  // Narrower than \s in the expressions below: form feed and vertical tab are not trimmed here.
  auto b = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone has to leave here, as substr() throws for a start of npos.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// What the catalog read before, as the reference.
std::string foldedByRegex(const std::string& part) {
  // The delimiter "re" is needed because the pattern itself contains a parenthesis followed by a
  // quote, which would end a plain raw string. Each way of quoting a name has its own group, and
  // the + in each refuses an empty name.
  static const std::regex fold(R"re(^\s*events_fold\s*\(\s*(?:"([^"]+)"|`([^`]+)`|\[([^\]]+)\]|(\w+))\s*\).*$)re",
                               std::regex::icase);
  std::smatch m;
  // The whole part must match, and the dot does not match a line break: `events_fold("NEV")`
  // followed by a line break and DESC gives "", while a line break inside the parentheses is taken
  // by \s*.
  if (!std::regex_match(part, m, fold)) return "";
  // Only the group of the form that was used has matched: [NEV] is found in group 3, a bare NEV in
  // group 4.
  for (int g = 1; g <= 4; ++g)
    if (m[g].matched) return m[g].str();
  return "";
}
std::string strippedByRegex(const std::string& part) {
  // Takes off one order word at the very end, and only with a blank before it: "A DESC DESC"
  // becomes "A DESC", while "DESC" and "NEVDESC" stay whole.
  static const std::regex tail(R"(\s+(ASC|DESC)\s*$)", std::regex::icase);
  return trimmed(std::regex_replace(part, tail, ""));
}
std::vector<int> sizesByRegex(const std::string& inner) {
  // Any run of digits counts, whatever stands around it: "A1B22C)" gives 1 and 22, "-5)" gives 5,
  // and "8,2) 7" also gives the 7 behind the parenthesis.
  static const std::regex number("\\d+");
  std::vector<int> sizes;
  for (std::sregex_iterator it(inner.begin(), inner.end(), number), end; it != end; ++it)
    sizes.push_back(std::stoi(it->str()));
  return sizes;
}

TEST(DeclarationText, IndexPartsReadAsTheRegularExpressionsReadThem) {
  const std::vector<std::string> parts = {"events_fold(\"NEV\")",
                                          "EVENTS_FOLD ( \"Név 2\" ) DESC",
                                          "events_fold(`NEV`) asc",
                                          "events_fold([NEV])",
                                          "  events_fold( NEV_1 )  ",
                                          "events_fold(NEV) COLLATE NOCASE",
                                          "events_fold(\"NEV\")\nDESC",
                                          "events_fold(\"NEV\")\r",
                                          "events_fold(\"NEV\"\n)",
                                          "events_fold(\n\"NEV\")",
                                          "events_fold(\"\")",
                                          "events_fold(\"NEV)",
                                          "events_fold([NEV)",
                                          "events_fold(NEV",
                                          "events_fold()",
                                          "events_fold(N-EV)",
                                          "events_fold(\"A\"\"B\")",
                                          "events_fold (NEV) DESC",
                                          "events_fol(NEV)",
                                          "xevents_fold(NEV)",
                                          "\fevents_fold(\vNEV\t)",
                                          "events_fold(`NE\"V`)",
                                          "lower(NEV)",
                                          "NEV",
                                          "",
                                          " ",
                                          "NEV DESC",
                                          "NEV  desc  ",
                                          "NEV\tAsc",
                                          "NEV\fDESC\v",
                                          "NEVDESC",
                                          "DESC",
                                          " ASC",
                                          "A DESC DESC",
                                          "A ASC DESC",
                                          "NEV DESCX",
                                          "NEV D ESC",
                                          "\"ASC\"",
                                          "NEV\nDESC",
                                          "x ASC\n",
                                          "x asc\r\n"};
  // Every part goes through both scans, so the parts written for one also check that the other
  // agrees with its expression on them.
  for (const std::string& part : parts) {
    // The brackets make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE("part: [" + part + "]");
    EXPECT_EQ(foldedColumn(part), foldedByRegex(part));
    EXPECT_EQ(stripOrderWords(part), strippedByRegex(part));
  }
}

TEST(DeclarationText, TypeSizesAreTheNumbersAfterTheParenthesis) {
  for (const std::string inner : {"8, 2)", "40)", " 010 )", "8,2) 7", "A1B22C)", ")", "", "12", "-5)"}) {
    SCOPED_TRACE(inner);
    EXPECT_EQ(typeSizes(inner), sizesByRegex(inner));
  }
  // Too large for a size: held at the largest one instead of failing.
  EXPECT_EQ(typeSizes("99999999999999999999, 3)"), (std::vector<int>{2147483647, 3}));
}

}  // namespace
