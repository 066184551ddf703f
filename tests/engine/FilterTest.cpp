// The filter language: parse and type errors with their exact texts, the SQL
// it becomes, and filters applied by the driver with hostile constants.
#include "EngineFixture.h"
#include "filter/FilterParser.h"
#include "filter/FilterSql.h"
#include "sqlite/SqliteDialect.h"

using namespace enginetest;

namespace {

// The SQL test builds its column names from this list by position, so the parser and emitFilter()
// must see the same order.
std::vector<engine::FieldDef> sampleFields() {
  return {field("NEV", FieldType::VarChar, 40), field("RAZON", FieldType::Int32),  field("AR", FieldType::Float),
          field("SZUL", FieldType::Date),       field("IDO", FieldType::Time),     field("MIKOR", FieldType::DateTime),
          field("AKTIV", FieldType::Logical),   field("JEGYZET", FieldType::Memo), field("KEP", FieldType::Binary)};
}

struct BadFilter {
  const char* text;
  std::uint32_t code;
  const char* message;  // exact text, or a prefix for syntax errors
};

class FilterError : public ::testing::TestWithParam<BadFilter> {};

TEST_P(FilterError, IsRefusedWithItsMessage) {
  const BadFilter& c = GetParam();
  std::unique_ptr<engine::filter::FilterNode> tree;
  engine::Error err;
  ASSERT_EQ(engine::filter::parseFilter(c.text, sampleFields(), false, tree, err), engine::Status::Failed);
  EXPECT_EQ(err.code, c.code) << describe(err);
  ASSERT_EQ(err.texts.size(), 1u);
  // A syntax error goes on with a position that the table does not state, so just its beginning is
  // compared.
  if (c.code == engine::code::kFilterSyntax) EXPECT_TRUE(err.texts[0].starts_with(c.message)) << err.texts[0];
  else EXPECT_EQ(err.texts[0], c.message);
}

using engine::code::kFilterField;
using engine::code::kFilterSyntax;
using engine::code::kFilterType;
constexpr const char* kSyntax = "Syntax error in filter expression at position";

// Some type cases have the right shape but an impossible value: 2023 has no 29 February, and no
// hour is 25. The syntax cases leave out, in turn, the constant, the operator, the closing
// parenthesis, the closing quote, the condition after AND and the field. The last one is a
// complete condition followed by more text, which has to be refused instead of ignored.
INSTANTIATE_TEST_SUITE_P(
    Filter, FilterError,
    ::testing::Values(BadFilter{"RAZON = 'I'", kFilterType, "'I' is not a valid integer value"},
                      BadFilter{"RAZON = 1.5", kFilterType, "'1.5' is not a valid integer value"},
                      BadFilter{"AR = 'x'", kFilterType, "'x' is not a valid floating point value"},
                      BadFilter{"SZUL = 'I'", kFilterType, "'I' is not a valid date"},
                      BadFilter{"SZUL = '2023-02-29'", kFilterType, "'2023-02-29' is not a valid date"},
                      BadFilter{"IDO = '25:00'", kFilterType, "'25:00' is not a valid time"},
                      BadFilter{"MIKOR = '2020-01-01 7'", kFilterType, "'2020-01-01 7' is not a valid date and time"},
                      BadFilter{"AKTIV = 'maybe'", kFilterType, "'maybe' is not a valid boolean value"},
                      BadFilter{"JEGYZET = 'a'", kFilterType, "Type mismatch in expression"},
                      BadFilter{"KEP = 'a'", kFilterType, "Type mismatch in expression"},
                      BadFilter{"ELOADO = 'I'", kFilterField, "Field 'ELOADO' not found"},
                      BadFilter{"NEV = ", kFilterSyntax, kSyntax}, BadFilter{"NEV 'a'", kFilterSyntax, kSyntax},
                      BadFilter{"(NEV = 'a'", kFilterSyntax, kSyntax}, BadFilter{"NEV = 'a", kFilterSyntax, kSyntax},
                      BadFilter{"NEV = 'a' AND", kFilterSyntax, kSyntax}, BadFilter{"= 'a'", kFilterSyntax, kSyntax},
                      BadFilter{"NEV = 'a'; DROP TABLE T", kFilterSyntax, kSyntax}));

// A filter nested or chained without end is refused before the parser's
// recursion (or the tree's) can overflow the stack; the bounds themselves
// still parse.
TEST(FilterBounds, DeepNestingAndLongChainsAreRefusedAtTheirBound) {
  auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += "RAZON = 1";
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  // Three comparisons give RAZON = 0 OR RAZON = 1 AND RAZON = 2. The loop starts at 1 since the
  // text already holds the first one; mixing OR and AND makes the bound count across both.
  auto chain = [](int comparisons) {
    std::string text = "RAZON = 0";
    for (int i = 1; i < comparisons; ++i) text += i % 2 ? " OR RAZON = 1" : " AND RAZON = 2";
    return text;
  };
  using engine::filter::kMaxFilterComparisons;
  using engine::filter::kMaxFilterDepth;
  // Each bound is tried exactly and one beyond. "NOT (" uses up two levels per repeat, so half of
  // kMaxFilterDepth repeats still fit. The huge texts could exhaust the stack of a parser that
  // checked its depth too late.
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {nested(kMaxFilterDepth, "(", ")"), true},
      {nested(kMaxFilterDepth + 1, "(", ")"), false},
      {nested(kMaxFilterDepth, "NOT ", ""), true},
      {nested(kMaxFilterDepth / 2, "NOT (", ")"), true},
      {nested(kMaxFilterDepth + 1, "NOT ", ""), false},
      {nested(1'000'000, "(", ")"), false},
      {chain(kMaxFilterComparisons), true},
      {chain(kMaxFilterComparisons + 1), false},
      {chain(200'000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + " characters)");
    std::unique_ptr<engine::filter::FilterNode> tree;
    engine::Error err;
    // Tree and error are new for each case, and an accepted tree is destroyed at the end of the
    // pass, so its destruction is tried at the bound too.
    const engine::Status status = engine::filter::parseFilter(c.text, sampleFields(), false, tree, err);
    EXPECT_EQ(status == engine::Status::Ok, c.accepted) << describe(err);
    if (!c.accepted) {
      EXPECT_EQ(err.code, kFilterSyntax);
      ASSERT_FALSE(err.texts.empty());
      EXPECT_TRUE(err.texts[0].starts_with(kSyntax)) << err.texts[0];
    }
  }
}

struct GoodFilter {
  const char* text;
  bool caseInsensitive;
  const char* sql;
  std::vector<engine::Value> params;
};

class FilterSql : public ::testing::TestWithParam<GoodFilter> {};

TEST_P(FilterSql, BecomesAConditionWithBoundConstants) {
  const GoodFilter& c = GetParam();
  std::unique_ptr<engine::filter::FilterNode> tree;
  engine::Error err;
  ASSERT_EQ(engine::filter::parseFilter(c.text, sampleFields(), c.caseInsensitive, tree, err), engine::Status::Ok)
      << describe(err);
  engine::sqlite::SqliteDialect dialect;
  engine::sql::SqlBuilder out(dialect);
  std::vector<std::string> columns;
  for (const auto& f : sampleFields()) columns.push_back(dialect.quoteIdentifier(f.name));
  engine::filter::emitFilter(*tree, columns, out);
  EXPECT_EQ(out.sql(), c.sql);
  EXPECT_EQ(out.params(), c.params);
}

using V = engine::Value;
// In the first case field names are found in lower case or in brackets, and a doubled quote inside
// a constant stands for one. ŐR* becomes a prefix test: the star goes, the text is folded to őr,
// and 2 is its length in characters, not its three bytes. 'T' for a logical field is bound as 1,
// and an unquoted 12 for a text field as text.
INSTANTIATE_TEST_SUITE_P(
    Filter, FilterSql,
    ::testing::Values(
        GoodFilter{"not (nev = 'O''Brien' OR [razon] >= -5) and SZUL < '2000-01-02'",
                   false,
                   R"(((NOT (("NEV" = ?) OR ("RAZON" >= ?))) AND ("SZUL" < ?)))",
                   {V::text("O'Brien"), V::integer(-5), V::text("2000-01-02")}},
        GoodFilter{"NEV = 'ŐR*'", true, R"((substr(events_fold("NEV"), 1, ?) = ?))", {V::integer(2), V::text("őr")}},
        GoodFilter{
            "AKTIV = 'T' OR RAZON <> 7", false, R"((("AKTIV" = ?) OR ("RAZON" <> ?)))", {V::integer(1), V::integer(7)}},
        GoodFilter{"NEV = 12", false, R"(("NEV" = ?))", {V::text("12")}}));

// Filters applied by the driver.
class DriverFilter : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // After a skip conn_ is still null, and create() would dereference it.
    if (IsSkipped() || HasFatalFailure()) return;
    create({"T",
            {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 60),
             field("ELOADO", FieldType::FixedChar, 1)},
            {"ID"}});
    table_ = open("T");
    // One name is full of SQL, two differ just in letter case and one begins outside ASCII. They
    // get the IDs 1 to 4, the order in which the tests below expect them.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"O'Brien; DROP TABLE T; --", "I"}, {"Anna", "H"}, {"anna", "i"}, {"Őry Béla", "I"}};
    for (std::size_t i = 0; i < rows.size(); ++i)
      insert(*table_, {V::integer(static_cast<std::int64_t>(i + 1)), V::text(rows[i].first), V::text(rows[i].second)});
  }

  std::vector<std::string> names(const std::string& filter, bool caseInsensitive) {
    engine::Error err;
    EXPECT_EQ(table_->setFilter(filter, caseInsensitive, err), engine::Status::Ok) << describe(err);
    table_->setFilterActive(true);
    std::vector<std::string> out;
    engine::Row row;
    // The walk ends at any status but Ok, an error included; the comparison with count() below
    // then shows a walk cut short.
    for (auto st = table_->first(row, err); st == engine::Status::Ok; st = table_->next(row, row, err))
      out.push_back(row.values[1].asText());
    // No size equals -1, so a count that leaves n untouched fails.
    std::int64_t n = -1;
    EXPECT_EQ(table_->count(n, err), engine::Status::Ok);
    EXPECT_EQ(n, static_cast<std::int64_t>(out.size()));
    return out;
  }

  std::unique_ptr<engine::Table> table_;
};

TEST_P(DriverFilter, MatchesQuotesAndSemicolonsLiterally) {
  using L = std::vector<std::string>;
  EXPECT_EQ(names("NEV = 'O''Brien; DROP TABLE T; --'", false), L{"O'Brien; DROP TABLE T; --"});
  EXPECT_EQ(names("NEV = 'O''Brien;*'", false), L{"O'Brien; DROP TABLE T; --"});
  EXPECT_EQ(names("ELOADO = 'I'", false), (L{"O'Brien; DROP TABLE T; --", "Őry Béla"}));
  EXPECT_EQ(names("ELOADO = 'I'", true), (L{"O'Brien; DROP TABLE T; --", "anna", "Őry Béla"}));
  EXPECT_EQ(names("NEV = 'an*'", false), L{"anna"});
  EXPECT_EQ(names("NEV = 'ŐR*' OR NEV = 'ANNA'", true), (L{"Anna", "anna", "Őry Béla"}));
  // NOT takes in just ELOADO = 'I', so of rows 3 and 4 anna is left. Were it to cover the AND as
  // well, rows 1, 2 and 3 would match.
  EXPECT_EQ(names("NOT ELOADO = 'I' AND ID > 2", false), L{"anna"});
  // With the filter off the four rows must be there again, so no DROP TABLE in a constant was run.
  table_->setFilterActive(false);
  std::int64_t n = 0;
  engine::Error err;
  ASSERT_EQ(table_->count(n, err), engine::Status::Ok);
  EXPECT_EQ(n, 4);
}

TEST_P(DriverFilter, SearchTextIsMatchedLiterally) {
  engine::Row row;
  engine::Error err;
  // Position 1 is NEV, counted from 0. The lower-case text finds O'Brien, so this search ignores
  // letter case without being told to.
  ASSERT_EQ(table_->seekPrefix(1, "o'brien; drop table t; --", row, err), engine::Status::Ok) << describe(err);
  EXPECT_EQ(row.values[0], V::integer(1));
  // Pasted into a quoted SQL string, this text could turn the condition true for every row; as
  // plain text it begins none of the names.
  EXPECT_EQ(table_->seekPrefix(1, "' OR ''='", row, err), engine::Status::NoRecord);
  std::int64_t n = 0;
  ASSERT_EQ(table_->count(n, err), engine::Status::Ok);
  EXPECT_EQ(n, 4) << "nothing was dropped or changed";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverFilter, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
