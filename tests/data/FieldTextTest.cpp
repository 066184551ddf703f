/*
 * Converts typed text to stored field values and stored values to shown text, for many field types
 * and locales, and compares both with literals. The fields belong to no data set and take their
 * separators, patterns and words from the shared FormatSettings::Current(), which a test replaces
 * before the conversions that depend on it. Tables of cases run through Check, which expects a
 * value or an exact EConvertError message, while ReadBack tests the round trip from shown text to
 * stored text. The final test works without the fixture and derives its settings from environment
 * variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <tuple>

#include "DataFixture.h"
#include "data/base/Errors.h"
#include "data/fields/Fields.h"
#include "data/locale/DateTimeText.h"
#include "data/locale/FormatSettings.h"
#include "data/locale/NumberText.h"

namespace {

using engine::FieldType;

// The settings of a locale that scripts/install-deps provides.
data::FormatSettings LocaleSettings(const char* name) {
  // A missing locale throws here, so it is reported as a missing installation and not as a series
  // of wrong texts.
  auto fs = data::FormatSettings::FromLocale(name);
  if (!fs) throw std::runtime_error(std::string(name) + " is missing; scripts/install-deps installs locales-all");
  return *fs;
}
using engine::Value;

class FieldText : public ::testing::Test {
 protected:
  // Hungarian: "y. MM. dd.", "H:mm:ss", decimal comma, grouping by spaces.
  void SetUp() override {
    // Saved before the locale is loaded: TearDown runs even when LocaleSettings throws, and must
    // then put back the real settings. Without the restoring, one test's locale would leak into
    // the next.
    saved_ = data::FormatSettings::Current();
    data::FormatSettings::Current() = LocaleSettings("hu_HU.UTF-8");
  }
  void TearDown() override { data::FormatSettings::Current() = saved_; }

  // Makes a field without an owner. Its name "F" is the one quoted in the expected messages, and
  // size matters to the character types, which cut text to it.
  static std::unique_ptr<data::TField> Field(FieldType type, int size = 0) {
    engine::FieldDef def;
    def.name = "F";
    def.type = type;
    def.size = size;
    return data::TField::Make(nullptr, 0, def);
  }

  struct Case {
    // Two arguments describe a text that converts. A failing case passes {} for the value, which
    // is then never compared, and the message as the third argument.
    Case(std::string t, Value v, std::string e = {}) : text(std::move(t)), stored(std::move(v)), error(std::move(e)) {}
    std::string text;
    Value stored;       // when no error
    std::string error;  // the exact message, empty when the text converts
  };
  // Every case of one field kind: the stored value, or the exact failure.
  static void Check(const data::TField& field, const std::vector<Case>& cases) {
    // Failures are added without leaving the loop, so one wrong case does not hide the later ones,
    // and the trace names the text concerned. Only EConvertError is expected; an exception of
    // another type ends the test.
    for (const Case& c : cases) {
      SCOPED_TRACE("text '" + c.text + "'");
      if (c.error.empty()) {
        try {
          EXPECT_EQ(field.Parse(c.text), c.stored);
        } catch (const data::EConvertError& e) {
          ADD_FAILURE() << e.Message();
        }
        continue;
      }
      try {
        // Reaching the next line means that the text was accepted, which is a failure in itself,
        // whatever value came out.
        field.Parse(c.text);
        ADD_FAILURE() << "converted";
      } catch (const data::EConvertError& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    }
  }

  // The stored text after showing `stored` (for display, or for editing)
  // and writing the shown text back; the failure message when it fails.
  static std::string ReadBack(const data::TField& field, const std::string& stored, bool display) {
    // The failure comes back as a string in place of the stored text, so a caller's plain
    // EXPECT_EQ prints both the shown form and the reason it was refused.
    const std::string shown = field.TextOf(Value::text(stored), display);
    try {
      const Value back = field.Parse(shown);
      return back.isText() ? back.asText() : "not a text";
    } catch (const data::EConvertError& e) {
      return "shown as '" + shown + "': " + e.Message();
    }
  }

 private:
  data::FormatSettings saved_;
};

Value I(std::int64_t v) { return Value::integer(v); }
Value T(std::string s) { return Value::text(std::move(s)); }

TEST_F(FieldText, Character) {
  // Text that is too long is cut without an error, and empty text is stored as null, not as an
  // empty string. Leading blanks are kept.
  Check(*Field(FieldType::VarChar, 3), {{"abc", T("abc")}, {"abcdef", T("abc")}, {"", Value()}, {" a", T(" a")}});
  // The size counts characters, not bytes: "ő" and "ű" take two bytes each in UTF-8, yet both fit
  // into size 2.
  Check(*Field(FieldType::FixedChar, 2), {{"őűé", T("őű")}, {"ő", T("ő")}});
  EXPECT_EQ(Field(FieldType::VarChar, 5)->TextOf(T("Kiss"), true), "Kiss");
}

TEST_F(FieldText, Integer16) {
  const std::string range = " is not a valid value for field 'F'. The allowed range is -32768 to 32767";
  // There are two kinds of failure: malformed text is quoted as typed, while a well-formed number
  // outside the range is printed as a number. Twenty nines exceed even 64 bits but still count as
  // a range failure, shown as 1e+20. Blanks are accepted only as proper grouping, so "12 345"
  // reads as 12345, but "1 2345" and "12 34" are refused.
  Check(*Field(FieldType::Int16), {{"123", I(123)},
                                   {"-32768", I(-32768)},
                                   {"+7", I(7)},
                                   {"", Value()},
                                   {"1-2", {}, "'1-2' is not a valid integer value for field 'F'"},
                                   {"12a", {}, "'12a' is not a valid integer value for field 'F'"},
                                   {"-", {}, "'-' is not a valid integer value for field 'F'"},
                                   {"1,5", {}, "'1,5' is not a valid integer value for field 'F'"},
                                   {"12 345", I(12345)},
                                   {"1 2345", {}, "'1 2345' is not a valid integer value for field 'F'"},
                                   {"12 34", {}, "'12 34' is not a valid integer value for field 'F'"},
                                   {"40000", {}, "40000" + range},
                                   {"-32769", {}, "-32769" + range},
                                   {"99999999999999999999", {}, "1e+20" + range}});
}

TEST_F(FieldText, UnsignedAnd32BitRanges) {
  // "-1" is a well-formed integer, so an unsigned field refuses it by range and not as malformed
  // text.
  Check(*Field(FieldType::UInt16),
        {{"65535", I(65535)}, {"-1", {}, "-1 is not a valid value for field 'F'. The allowed range is 0 to 65535"}});
  // The lowest 32-bit value is accepted, and the first one above the highest is refused.
  Check(*Field(FieldType::Int32),
        {{"1234567", I(1234567)},
         {"-2147483648", I(-2147483648LL)},
         {"2147483648",
          {},
          "2147483648 is not a valid value for field 'F'. The allowed range is -2147483648 to 2147483647"}});
  // Decimal digits, never grouped, shown and edited alike.
  EXPECT_EQ(Field(FieldType::Int32)->TextOf(I(-40000), true), "-40000");
  EXPECT_EQ(Field(FieldType::Int32)->TextOf(I(-40000), false), "-40000");
}

TEST_F(FieldText, FloatAndDecimal) {
  const std::string bad = " is not a valid floating point value for field 'F'";
  for (FieldType type : {FieldType::Float, FieldType::Decimal}) {
    // Both types read the same texts. An ordinary blank and a no-break space both group thousands,
    // but only before the comma and in threes: "12 34,5" and "1,5 000" fail. The point is no
    // separator in Hungarian, so "1.5" is refused and not read as 15. "1e999" is too large for a
    // double and fails too, instead of becoming infinity.
    Check(*Field(type), {{"1,5", Value::real(1.5)},
                         {"-2", Value::real(-2)},
                         {"1e3", Value::real(1000)},
                         {"+0,25", Value::real(0.25)},
                         {"1 234 567,5", Value::real(1234567.5)},
                         {"1\u00a0234,5", Value::real(1234.5)},
                         {"", Value()},
                         {"1.5", {}, "'1.5'" + bad},
                         {"1,2,3", {}, "'1,2,3'" + bad},
                         {"12 34,5", {}, "'12 34,5'" + bad},
                         {"1,5 000", {}, "'1,5 000'" + bad},
                         {"abc", {}, "'abc'" + bad},
                         {"inf", {}, "'inf'" + bad},
                         {"1e999", {}, "'1e999'" + bad}});
  }
  auto f = Field(FieldType::Float);
  // Display text is grouped, with no-break spaces here, while the text for editing has plain
  // digits.
  EXPECT_EQ(f->TextOf(Value::real(1234567), true), "1\u00a0234\u00a0567");
  EXPECT_EQ(f->TextOf(Value::real(1234567), false), "1234567");
  EXPECT_EQ(f->TextOf(Value::real(0.1), true), "0,1");
  // The fewest digits that read back as the same double.
  EXPECT_EQ(f->TextOf(Value::real(1.0 / 3), true), "0,3333333333333333");
  // The sum is not the double nearest to 0.3, so it takes 17 digits to read back as the same
  // value.
  EXPECT_EQ(f->TextOf(Value::real(0.1 + 0.2), false), "0,30000000000000004");
  EXPECT_EQ(f->TextOf(Value::real(1e20), false), "1E20");
}

// Numbers in other locales: their decimal separator and grouping, and the
// same value read back from the text shown.
TEST_F(FieldText, NumbersFollowTheLocale) {
  // The rows differ in more than the two separators: Swedish shows U+2212 as its minus sign, Hindi
  // groups by two digits above the thousands, and Egyptian Arabic has its own digits and a mark
  // before the sign. The refused texts use separators in a way foreign to the locale, and must
  // fail instead of turning into another number.
  const struct {
    const char* locale;
    std::string shown;  // -1234567.25 as a field shows it
    std::string other;  // another text for the same value
    std::string refused;
  } locales[] = {
      {"en_US.UTF-8", "-1,234,567.25", "-1234567.25", "-1.234.567,25"},
      {"de_DE.UTF-8", "-1.234.567,25", "-1234567,25", "-1,234,567.25"},
      {"hu_HU", "-1\u00a0234\u00a0567,25", "-1 234 567,25", "-1.234.567,25"},
      {"sv_SE.UTF-8", "\u22121\u00a0234\u00a0567,25", "-1234567,25", "-1,234,567.25"},
      {"hi_IN.UTF-8", "-12,34,567.25", "-1234567.25", "-1,234,567,25"},
      {"ar_EG.UTF-8", "\u061c-\u0661\u066c\u0662\u0663\u0664\u066c\u0665\u0666\u0667\u066b\u0662\u0665",
       "-1234567\u066b25", "-1,234,567.25"},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    // Each pass replaces the shared settings before anything is shown or parsed; the fixture puts
    // the saved ones back after the last.
    data::FormatSettings::Current() = LocaleSettings(l.locale);
    const auto f = Field(FieldType::Float);
    EXPECT_EQ(f->TextOf(Value::real(-1234567.25), true), l.shown);
    Check(*f, {{l.shown, Value::real(-1234567.25)},
               {l.other, Value::real(-1234567.25)},
               {l.refused, {}, "'" + l.refused + "' is not a valid floating point value for field 'F'"}});
  }
}

TEST_F(FieldText, DateTimeAndStamp) {
  // Values are stored as ISO text whatever form was typed. Blanks, leading zeros and the final dot
  // may vary, but the order of the parts may not: "15.03.2024" puts the day first and fails. The
  // day must exist, so February 29 passes in 2024 and fails in 2023, and text left over after the
  // date is an error.
  Check(*Field(FieldType::Date), {{"2024. 03. 15.", T("2024-03-15")},
                                  {"2024.03.15.", T("2024-03-15")},
                                  {"2024. 3. 15", T("2024-03-15")},
                                  {" 2024.2.29 ", T("2024-02-29")},
                                  {"2024-03-15", T("2024-03-15")},
                                  {"", Value()},
                                  {"2023. 02. 29.", {}, "'2023. 02. 29.' is not a valid date"},
                                  {"2024. 03. 15. x", {}, "'2024. 03. 15. x' is not a valid date"},
                                  {"15.03.2024", {}, "'15.03.2024' is not a valid date"},
                                  {"tegnap", {}, "'tegnap' is not a valid date"}});
  // Missing seconds count as zero, so "7:5" is 07:05:00. The hour stops at 23, and 24:00 is not
  // taken as midnight.
  Check(*Field(FieldType::Time), {{"13:05:07", T("13:05:07")},
                                  {"7:5", T("07:05:00")},
                                  {"24:00", {}, "'24:00' is not a valid time"},
                                  {"12:30 x", {}, "'12:30 x' is not a valid time"}});
  // A date alone means midnight, but a bad time is not dropped to save the date: "99:00" makes the
  // whole text fail.
  Check(*Field(FieldType::DateTime),
        {{"2024. 03. 15. 13:05:07", T("2024-03-15 13:05:07")},
         {"2024. 03. 15 13:05", T("2024-03-15 13:05:00")},
         {"2024. 03. 15.", T("2024-03-15 00:00:00")},
         {"2024. 03. 15. 99:00", {}, "'2024. 03. 15. 99:00' is not a valid date and time"}});

  // The Hungarian pattern pads the month and day but not the hour, so 08:09:10 is shown as
  // 8:09:10. Null shows as empty text.
  EXPECT_EQ(Field(FieldType::Date)->TextOf(T("2024-03-05"), true), "2024. 03. 05.");
  EXPECT_EQ(Field(FieldType::Date)->TextOf(Value(), true), "");
  EXPECT_EQ(Field(FieldType::DateTime)->TextOf(T("2024-03-05 08:09:10"), true), "2024. 03. 05. 8:09:10");
}

TEST_F(FieldText, Logical) {
  const std::string bad = " is not a valid boolean value for field 'F'";
  // Any beginning of "True" or "False" is enough, in any letter case, so "t" and "tRu" both store
  // 1. A longer text such as "Truex" does not match.
  Check(*Field(FieldType::Logical), {{"True", I(1)},
                                     {"t", I(1)},
                                     {"tRu", I(1)},
                                     {"F", I(0)},
                                     {"false", I(0)},
                                     {"", Value()},
                                     {"Truex", {}, "'Truex'" + bad},
                                     {"yes", {}, "'yes'" + bad}});
  EXPECT_EQ(Field(FieldType::Logical)->TextOf(I(1), true), "True");
  EXPECT_EQ(Field(FieldType::Logical)->TextOf(I(0), true), "False");
  EXPECT_EQ(Field(FieldType::Logical)->TextOf(Value(), true), "");
}

TEST_F(FieldText, MemoAndBinary) {
  Check(*Field(FieldType::Memo), {{"long text", T("long text")}, {"", Value()}});
  auto bin = Field(FieldType::Binary);
  const Value bytes = Value::blob({{0x01, 0xAB}});
  // Each byte takes two hex digits, so a single digit is refused. Lower case is read, and upper
  // case is written.
  Check(*bin, {{"01ab", bytes}, {"1", {}, "'1' is not a valid binary value for field 'F'"}});
  EXPECT_EQ(bin->TextOf(bytes, false), "01AB");
  // The display text is only a placeholder; the bytes can be read back from the editing text
  // alone.
  EXPECT_EQ(bin->TextOf(bytes, true), "(Binary)");
}

// IsValidChar judges one key at a time and says nothing about the whole text, so Parse still has
// to check it: an unsigned field takes the "-" key although -1 is out of its range. The reverse
// holds as well. Integer fields refuse the blank key while Parse reads "12 345", and a Decimal
// field refuses "e" while Parse reads "1e3". The comma is accepted because the fixture's locale is
// Hungarian.
TEST_F(FieldText, AcceptedKeysAndAlignment) {
  struct Case {
    FieldType type;
    std::u32string accepted, refused;
    data::TAlignment alignment;
  } cases[] = {
      {FieldType::Int16, U"+-0123456789", U"a,.eE ", data::TAlignment::Right},
      {FieldType::UInt16, U"+-09", U"x", data::TAlignment::Right},
      {FieldType::Float, U"+-09eE,", U".x ", data::TAlignment::Right},
      {FieldType::Decimal, U"+-09,", U"eE.", data::TAlignment::Right},
      {FieldType::VarChar, U"aő ,.-", U"", data::TAlignment::Left},
      {FieldType::Date, U"x.1", U"", data::TAlignment::Left},
      {FieldType::Logical, U"tT", U"", data::TAlignment::Left},
  };
  for (const Case& c : cases) {
    auto f = Field(c.type);
    SCOPED_TRACE(engine::fieldTypeName(c.type));
    // The cast prints a failing character as its code point number.
    for (char32_t ch : c.accepted) EXPECT_TRUE(f->IsValidChar(ch)) << static_cast<int>(ch);
    for (char32_t ch : c.refused) EXPECT_FALSE(f->IsValidChar(ch)) << static_cast<int>(ch);
    EXPECT_EQ(f->Alignment(), c.alignment);
  }
  EXPECT_TRUE(Field(FieldType::FixedChar, 1)->IsStringKind());
  EXPECT_FALSE(Field(FieldType::Memo)->IsStringKind());
}

// How a date looks in a locale, and the texts typed or pasted there that
// read as that date: the pattern other programs show (glibc's %x) and
// ISO 8601 besides the locale's own pattern. Years have four digits also
// where the locale's pattern has two.
TEST_F(FieldText, DatesInTheLocalesForm) {
  const struct {
    const char* locale;
    std::string shown;  // 1975-03-14
    std::vector<std::string> typed;
  } locales[] = {
      {"C.UTF-8", "1975-03-14", {"03/14/75", "1975-3-14"}},
      {"hu_HU.UTF-8", "1975. 03. 14.", {"1975.03.14.", "1975. 3. 14", "1975-03-14", "75. 03. 14."}},
      {"hu_HU", "1975. 03. 14.", {"1975.03.14."}},  // ISO-8859-2, as the C library knows it
      {"cs_CZ.UTF-8", "14.03.1975", {"14.3.1975", "14. 3. 1975", "14.03.75"}},
      {"nb_NO.UTF-8", "14.03.1975", {"14. mars 1975", "14.3.75"}},
      {"ja_JP.UTF-8", "1975/03/14", {"1975年03月14日", "1975/3/14"}},
      {"en_US.UTF-8", "3/14/1975", {"03/14/1975", "3/14/75"}},
      {"en_GB.UTF-8", "14/03/1975", {"14/03/75"}},
      {"de_DE.UTF-8", "14.03.1975", {"14.3.75"}},
      {"bg_BG.UTF-8", "14.03.1975\u202fг.", {"14.03.1975", "14.03.1975 г"}},
      {"ko_KR.UTF-8", "1975. 3. 14.", {"1975년 03월 14일"}},
      {"ar_EG.UTF-8", "\u0661\u0664\u200f/\u0663\u200f/\u0661\u0669\u0667\u0665", {"14/3/1975"}},
      {"th_TH.UTF-8", "14/3/2518", {"14/03/2518"}},  // the Buddhist era, as the C library writes it too
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    data::FormatSettings::Current() = LocaleSettings(l.locale);
    const auto date = Field(FieldType::Date);
    EXPECT_EQ(date->TextOf(T("1975-03-14"), true), l.shown);
    // The shown text is itself the first case, so each locale must read its own output as well as
    // the typed forms. The stored date stays Gregorian: the Thai year 2518 is 1975 plus 543.
    std::vector<Case> cases{{l.shown, T("1975-03-14")}};
    for (const std::string& typed : l.typed) cases.push_back({typed, T("1975-03-14")});
    Check(*date, cases);
  }
}

// Where the locale's pattern and glibc's %x order day and month differently
// (Panama: ICU "MM/dd/yy", glibc "%d/%m/%y"), a text both could mean is
// read as the field shows dates; one only %x can mean is read by %x.
TEST_F(FieldText, AmbiguousSystemDatesReadAsShown) {
  data::FormatSettings::Current() = LocaleSettings("es_PA.UTF-8");
  const auto date = Field(FieldType::Date);
  EXPECT_EQ(date->TextOf(T("1975-03-04"), true), "03/04/1975");
  // "04/03/75" fits both orders and is read month first, as April 3. In "14/03/75" there is no
  // month 14, so the day-first reading applies and gives March 14.
  Check(*date, {{"03/04/1975", T("1975-03-04")}, {"04/03/75", T("1975-04-03")}, {"14/03/75", T("1975-03-14")}});
}

// A date shown and written back unchanged is stored unchanged, whatever its
// century, also where the locale's pattern has a two-digit year.
TEST_F(FieldText, ShownDatesReadBackUnchanged) {
  // These dates sit where a conversion could go wrong. 1969 and 2068 are the ends of the two-digit
  // year window, and 2075, 1899 and 0050 would change century if only two digits were shown.
  // October 10, 1582 falls among the days skipped when the Gregorian calendar was introduced, so
  // it survives only if that calendar is also applied to earlier dates. The year 9999 becomes
  // 10542 in the Thai era, with five digits.
  const char* stored[] = {"1975-03-14", "1982-07-02", "2000-02-29", "1900-02-28", "1969-01-01", "2068-12-31",
                          "2075-03-14", "1899-12-31", "0050-06-15", "1582-10-10", "9999-12-31"};
  for (const char* locale : {"C.UTF-8", "hu_HU.UTF-8", "en_US.UTF-8", "cs_CZ.UTF-8", "th_TH.UTF-8"}) {
    SCOPED_TRACE(locale);
    data::FormatSettings::Current() = LocaleSettings(locale);
    const auto date = Field(FieldType::Date), stamp = Field(FieldType::DateTime), time = Field(FieldType::Time);
    for (const std::string value : stored) {
      SCOPED_TRACE(value);
      EXPECT_EQ(ReadBack(*date, value, true), value);
      EXPECT_EQ(ReadBack(*date, value, false), value);
      const std::string withTime = value + " 23:59:07";
      EXPECT_EQ(ReadBack(*stamp, withTime, true), withTime);
    }
    // On a 12-hour clock midnight and noon both show 12:00:00, so only the AM or PM word keeps
    // them apart.
    for (const char* value : {"00:00:00", "12:00:00", "23:59:58"}) EXPECT_EQ(ReadBack(*time, value, true), value);
  }
}

// 12-hour times with the locale's words for before and after noon.
TEST_F(FieldText, TwelveHourTimes) {
  data::FormatSettings::Current() = LocaleSettings("en_US.UTF-8");
  const auto time = Field(FieldType::Time);
  EXPECT_EQ(time->TextOf(T("23:59:58"), true), "11:59:58\u202fPM");
  // The shown text has a narrow no-break space before PM, but an ordinary blank and lower case are
  // read as well. Without such a word the hour is taken on the 24-hour clock, so "0:05" is five
  // past midnight, the same hour as 12 AM.
  Check(*time, {{"11:59:58 PM", T("23:59:58")},
                {"11:59 pm", T("23:59:00")},
                {"0:05", T("00:05:00")},
                {"12:00:00 AM", T("00:00:00")}});
  data::FormatSettings::Current() = LocaleSettings("ko_KR.UTF-8");
  // The field made under the English settings now shows Korean text, because the settings are
  // looked up at each conversion and not when the field is made. The word for the afternoon stands
  // in front here, and a 24-hour form with unit signs is read too.
  EXPECT_EQ(time->TextOf(T("23:59:58"), true), "오후 11:59:58");
  Check(*time, {{"오후 11:59:58", T("23:59:58")}, {"23시 59분 58초", T("23:59:58")}});
}

// A typed two-digit year: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to
// 2068 (the window of POSIX strptime's %y).
TEST_F(FieldText, TwoDigitYearsFallInAFixedWindow) {
  data::FormatSettings::Current() = LocaleSettings("C.UTF-8");  // %x is %m/%d/%y
  // The century is chosen before the day is checked: "02/29/00" means 2000, a leap year, and
  // passes, while "02/29/99" means 1999 and fails. Years typed with four digits bypass the window,
  // so 0075 stays the year 75, and 1900 is refused because it had no February 29.
  Check(*Field(FieldType::Date), {{"03/14/68", T("2068-03-14")},
                                  {"03/14/69", T("1969-03-14")},
                                  {"03/14/99", T("1999-03-14")},
                                  {"03/14/00", T("2000-03-14")},
                                  {"02/29/00", T("2000-02-29")},
                                  {"0075-03-14", T("0075-03-14")},
                                  {"02/29/1900", {}, "'02/29/1900' is not a valid date"},
                                  {"02/29/99", {}, "'02/29/99' is not a valid date"}});
  Check(*Field(FieldType::DateTime),
        {{"12/31/68 10:00:00", T("2068-12-31 10:00:00")}, {"01/01/69 10:00", T("1969-01-01 10:00:00")}});
  data::FormatSettings::Current() = LocaleSettings("hu_HU.UTF-8");  // y. MM. dd.
  // The same window applies when the year comes first and is read by the locale's own pattern.
  Check(*Field(FieldType::Date), {{"68. 03. 14.", T("2068-03-14")},
                                  {"69. 03. 14.", T("1969-03-14")},
                                  {"99.12.31.", T("1999-12-31")},
                                  {"00. 02. 29.", T("2000-02-29")},
                                  {"1900. 02. 29.", {}, "'1900. 02. 29.' is not a valid date"}});
  Check(*Field(FieldType::DateTime),
        {{"00. 01. 01. 0:00:00", T("2000-01-01 00:00:00")}, {"99. 01. 01. 8:30:00", T("1999-01-01 08:30:00")}});
}

// nullptr in a row becomes nullopt, which stands for a variable the case leaves without a value.
std::optional<std::string> Maybe(const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; }

// Dates and times follow LC_ALL, LC_TIME, then LANG; numbers LC_ALL,
// LC_NUMERIC, then LANG. A name the system does not have counts as "C".
// Five digits: whether a locale groups four-digit numbers changes between
// ICU releases (Hungarian does in ICU 72, not in 76); five are grouped in all.
TEST(FormatSettings, FromTheEnvironment) {
  // In the second row the date and the number come from different locales and LANG is not
  // consulted. In the third, LC_ALL overrides the German LC_NUMERIC, which would have given
  // "12.345,5". In the fourth, the unknown name yields the "C" date form.
  const struct {
    const char *all, *time, *numeric, *lang;
    std::string date, number;  // 1975-03-14 and 12345.5 as shown
  } cases[] = {
      {nullptr, nullptr, nullptr, "hu_HU.UTF-8", "1975. 03. 14.", "12\u00a0345,5"},
      {nullptr, "cs_CZ.UTF-8", "en_US.UTF-8", "hu_HU.UTF-8", "14.03.1975", "12,345.5"},
      {"ja_JP.UTF-8", "cs_CZ.UTF-8", "de_DE.UTF-8", "hu_HU.UTF-8", "1975/03/14", "12,345.5"},
      {nullptr, "xx_NOWHERE.UTF-8", nullptr, nullptr, "1975-03-14", "12,345.5"},
      {nullptr, nullptr, nullptr, nullptr, "1975-03-14", "12,345.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date + " " + c.number);
    // All four variables are given in each pass, so the environment of the machine running the
    // test cannot decide a result. They last until the end of the pass, and the settings must be
    // read within it.
    const testsupport::ScopedVariable all("LC_ALL", Maybe(c.all)), time("LC_TIME", Maybe(c.time)),
        numeric("LC_NUMERIC", Maybe(c.numeric)), lang("LANG", Maybe(c.lang));
    const data::FormatSettings fs = data::FormatSettings::FromSystemLocale();
    EXPECT_EQ(data::FormatDate(fs, {1975, 3, 14}), c.date);
    EXPECT_EQ(data::FormatReal(fs, 12345.5, true), c.number);
    // What is shown reads back as the same value.
    EXPECT_EQ(data::ParseReal(fs, c.number), 12345.5);
    const auto date = data::ParseDate(fs, c.date);
    // Stops the test before the next line reads an empty optional.
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(std::tie(date->year, date->month, date->day), std::make_tuple(1975, 3, 14));
  }
  // Asked for by name, an unknown locale gives no settings at all; the fallback to "C" belongs to
  // FromSystemLocale. LocaleSettings relies on this to notice a locale that is not installed.
  EXPECT_FALSE(data::FormatSettings::FromLocale("xx_NOWHERE.UTF-8").has_value());
}

}  // namespace
