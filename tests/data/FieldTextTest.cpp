#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "Fixture.h"
#include "data/Errors.h"
#include "data/Fields.h"
#include "data/FormatSettings.h"

namespace {

using engine::FieldType;
using engine::Value;

class FieldText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = data::FormatSettings::Current();
    data::FormatSettings& fs = data::FormatSettings::Current();
    fs.ShortDateFormat = "yyyy/MM/dd";
    fs.DateSeparator = '.';
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeSeparator = ':';
    fs.DecimalSeparator = ',';
  }
  void TearDown() override { data::FormatSettings::Current() = saved_; }

  static std::unique_ptr<data::TField> Field(FieldType type, int size = 0) {
    engine::FieldDef def;
    def.name = "F";
    def.type = type;
    def.size = size;
    return data::TField::Make(nullptr, 0, def);
  }

  struct Case {
    Case(std::string t, Value v, std::string e = {}) : text(std::move(t)), stored(std::move(v)), error(std::move(e)) {}
    std::string text;
    Value stored;       // when no error
    std::string error;  // the exact message, empty when the text converts
  };
  // Every case of one field kind: the stored value, or the exact failure.
  static void Check(const data::TField& field, const std::vector<Case>& cases) {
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
  Check(*Field(FieldType::VarChar, 3), {{"abc", T("abc")}, {"abcdef", T("abc")}, {"", Value()}, {" a", T(" a")}});
  Check(*Field(FieldType::FixedChar, 2), {{"őűé", T("őű")}, {"ő", T("ő")}});
  EXPECT_EQ(Field(FieldType::VarChar, 5)->TextOf(T("Kiss"), true), "Kiss");
}

TEST_F(FieldText, Integer16) {
  const std::string range = " is not a valid value for field 'F'. The allowed range is -32768 to 32767";
  Check(*Field(FieldType::Int16),
        {{"123", I(123)},
         {"-32768", I(-32768)},
         {"+7", I(7)},
         {"", Value()},
         {"1-2", {}, "'1-2' is not a valid integer value for field 'F'"},
         {"12a", {}, "'12a' is not a valid integer value for field 'F'"},
         {"-", {}, "'-' is not a valid integer value for field 'F'"},
         {"1,5", {}, "'1,5' is not a valid integer value for field 'F'"},
         {"40000", {}, "40000" + range},
         {"-32769", {}, "-32769" + range},
         {"99999999999999999999", {}, "1e+20" + range}});
}

TEST_F(FieldText, UnsignedAnd32BitRanges) {
  Check(*Field(FieldType::UInt16),
        {{"65535", I(65535)},
         {"-1", {}, "-1 is not a valid value for field 'F'. The allowed range is 0 to 65535"}});
  Check(*Field(FieldType::Int32),
        {{"1234567", I(1234567)},
         {"-2147483648", I(-2147483648LL)},
         {"2147483648", {}, "2147483648 is not a valid value for field 'F'. The allowed range is -2147483648 to 2147483647"}});
  EXPECT_EQ(Field(FieldType::Int32)->TextOf(I(-40000), true), "-40000");
}

TEST_F(FieldText, FloatAndDecimal) {
  const std::string bad = " is not a valid floating point value for field 'F'";
  for (FieldType type : {FieldType::Float, FieldType::Decimal}) {
    Check(*Field(type), {{"1,5", Value::real(1.5)},
                         {"-2", Value::real(-2)},
                         {"1e3", Value::real(1000)},
                         {"+0,25", Value::real(0.25)},
                         {"", Value()},
                         {"1.5", {}, "'1.5'" + bad},
                         {"1,2,3", {}, "'1,2,3'" + bad},
                         {"abc", {}, "'abc'" + bad},
                         {"inf", {}, "'inf'" + bad}});
  }
  auto f = Field(FieldType::Float);
  EXPECT_EQ(f->TextOf(Value::real(1234567), true), "1234567");
  EXPECT_EQ(f->TextOf(Value::real(0.1), true), "0,1");
  EXPECT_EQ(f->TextOf(Value::real(1.0 / 3), true), "0,333333333333333");
}

TEST_F(FieldText, DateTimeAndStamp) {
  Check(*Field(FieldType::Date), {{"2024.03.15", T("2024-03-15")},
                                  {"2024.2.29", T("2024-02-29")},
                                  {"", Value()},
                                  {"2023.02.29", {}, "'2023.02.29' is not a valid date"},
                                  {"2024-03-15", {}, "'2024-03-15' is not a valid date"},
                                  {"tegnap", {}, "'tegnap' is not a valid date"}});
  Check(*Field(FieldType::Time), {{"13:05:07", T("13:05:07")},
                                  {"7:5", T("07:05:00")},
                                  {"24:00", {}, "'24:00' is not a valid time"},
                                  {"12.30", {}, "'12.30' is not a valid time"}});
  Check(*Field(FieldType::DateTime), {{"2024.03.15 13:05:07", T("2024-03-15 13:05:07")},
                                      {"2024.03.15", T("2024-03-15 00:00:00")},
                                      {"2024.03.15 99:00", {}, "'2024.03.15 99:00' is not a valid date and time"}});

  EXPECT_EQ(Field(FieldType::Date)->TextOf(T("2024-03-05"), true), "2024.03.05");
  EXPECT_EQ(Field(FieldType::Date)->TextOf(Value(), true), "");
  EXPECT_EQ(Field(FieldType::DateTime)->TextOf(T("2024-03-05 08:09:10"), true), "2024.03.05 08:09:10");
  data::FormatSettings::Current().ShortDateFormat = "d/M/yy";
  data::FormatSettings::Current().DateSeparator = '-';
  EXPECT_EQ(Field(FieldType::Date)->TextOf(T("2024-03-05"), true), "5-3-2024");
  Check(*Field(FieldType::Date), {{"15-3-2024", T("2024-03-15")}});
}

TEST_F(FieldText, Logical) {
  const std::string bad = " is not a valid boolean value for field 'F'";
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
  Check(*bin, {{"01ab", bytes}, {"1", {}, "'1' is not a valid binary value for field 'F'"}});
  EXPECT_EQ(bin->TextOf(bytes, false), "01AB");
  EXPECT_EQ(bin->TextOf(bytes, true), "(Binary)");
}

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
    for (char32_t ch : c.accepted) EXPECT_TRUE(f->IsValidChar(ch)) << static_cast<int>(ch);
    for (char32_t ch : c.refused) EXPECT_FALSE(f->IsValidChar(ch)) << static_cast<int>(ch);
    EXPECT_EQ(f->Alignment(), c.alignment);
  }
  EXPECT_TRUE(Field(FieldType::FixedChar, 1)->IsStringKind());
  EXPECT_FALSE(Field(FieldType::Memo)->IsStringKind());
}

// The settings of a locale that scripts/install-deps provides.
data::FormatSettings LocaleSettings(const char* name) {
  auto fs = data::FormatSettings::FromLocale(name);
  if (!fs) throw std::runtime_error(std::string(name) + " is missing; scripts/install-deps generates it");
  return *fs;
}

// Dates shown in a locale's short date format and written back as shown are
// stored unchanged, whatever century: the shown year has four digits even
// where the locale's pattern has two ("%y" in C.UTF-8).
TEST_F(FieldText, ShownDatesReadBackUnchangedInEveryLocale) {
  const struct {
    const char* locale;
    std::string shown;  // how 1975-03-14 looks
  } locales[] = {{"C.UTF-8", "03/14/1975"}, {"hu_HU.UTF-8", "1975-03-14"}};
  const char* stored[] = {"1975-03-14", "1982-07-02", "2000-02-29", "1900-02-28", "1969-01-01",
                          "2068-12-31", "2075-03-14", "1899-12-31", "0050-06-15", "9999-12-31"};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    data::FormatSettings::Current() = LocaleSettings(l.locale);
    const auto date = Field(FieldType::Date), stamp = Field(FieldType::DateTime);
    EXPECT_EQ(date->TextOf(T("1975-03-14"), true), l.shown);
    for (const std::string value : stored) {
      SCOPED_TRACE(value);
      EXPECT_EQ(ReadBack(*date, value, true), value);
      EXPECT_EQ(ReadBack(*date, value, false), value);
      const std::string withTime = value + " 23:59:07";
      EXPECT_EQ(ReadBack(*stamp, withTime, true), withTime);
    }
  }
}

// A typed year of one or two digits: 69 to 99 are 1969 to 1999, 00 to 68
// are 2000 to 2068 (the window of POSIX strptime's %y).
TEST_F(FieldText, TwoDigitYearsFallInAFixedWindow) {
  data::FormatSettings::Current() = LocaleSettings("C.UTF-8");  // month/day/year
  Check(*Field(FieldType::Date), {{"03/14/68", T("2068-03-14")},
                                  {"03/14/69", T("1969-03-14")},
                                  {"03/14/99", T("1999-03-14")},
                                  {"03/14/00", T("2000-03-14")},
                                  {"03/14/5", T("2005-03-14")},
                                  {"02/29/00", T("2000-02-29")},
                                  {"03/14/075", T("0075-03-14")},
                                  {"02/29/1900", {}, "'02/29/1900' is not a valid date"},
                                  {"02/29/99", {}, "'02/29/99' is not a valid date"}});
  Check(*Field(FieldType::DateTime), {{"12/31/68 10:00:00", T("2068-12-31 10:00:00")},
                                      {"01/01/69 10:00", T("1969-01-01 10:00:00")}});
  data::FormatSettings::Current() = LocaleSettings("hu_HU.UTF-8");  // year-month-day
  Check(*Field(FieldType::Date), {{"68-03-14", T("2068-03-14")},
                                  {"69-03-14", T("1969-03-14")},
                                  {"99-12-31", T("1999-12-31")},
                                  {"00-02-29", T("2000-02-29")},
                                  {"1900-02-29", {}, "'1900-02-29' is not a valid date"}});
  Check(*Field(FieldType::DateTime), {{"00-01-01 00:00:00", T("2000-01-01 00:00:00")},
                                      {"99-01-01 08:30:00", T("1999-01-01 08:30:00")}});
}

TEST(FormatSettings, FromTheLocaleConventions) {
  // The "C" locale: D_FMT "%m/%d/%y", T_FMT "%H:%M:%S", radix ".".
  const data::FormatSettings fs = [] {
    const testsupport::ScopedVariable locale("LC_ALL", "C");
    return data::FormatSettings::FromSystemLocale();
  }();
  EXPECT_EQ(fs.ShortDateFormat, "MM/dd/yy");
  EXPECT_EQ(fs.DateSeparator, '/');
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs.TimeSeparator, ':');
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_FALSE(data::FormatSettings::FromLocale("xx_NOWHERE.UTF-8").has_value());
}

}  // namespace
