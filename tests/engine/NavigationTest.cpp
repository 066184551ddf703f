// Keyset navigation over duplicate and NULL keys, compared with a plain
// ORDER BY asked of the database directly; exact and prefix search.
#include <cctype>
#include <random>

#include "EngineFixture.h"

using namespace enginetest;
using V = engine::Value;

namespace {

class Navigation : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    create(
        {"N", {field("ID", FieldType::Int32), field("K1", FieldType::Int32), field("K2", FieldType::VarChar, 5)}, {}});
    index({"IX_K1", "N", {"K1"}});
    index({"IX_K1_K2", "N", {"K1", "K2"}});
    table_ = open("N");
    // Many duplicates and NULLs in both key parts, inserted out of order.
    std::vector<int> ids(60);
    for (int i = 0; i < 60; ++i) ids[i] = i + 1;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    const V k1[] = {V(), V::integer(1), V::integer(2), V::integer(-3)};
    const V k2[] = {V(), V::text("a"), V::text("b")};
    for (int id : ids) insert(*table_, {V::integer(id), k1[id % 4], k2[id % 3]});
  }

  std::string idOf(const engine::Row& r) { return std::to_string(r.values[0].asInteger()); }
  std::vector<std::string> ids(const std::vector<engine::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(idOf(r));
    return out;
  }
  // The orders walked: row identity, and the two indexes with their SQL.
  inline static const std::vector<std::pair<int, std::string>> kOrders = {{-1, "rowid"}, {0, "K1"}, {1, "K1, K2"}};

  // Steps to the far end. A faulty step can go round in a cycle, so the walk
  // gives up after more steps than the table has rows: the comparison then
  // fails instead of the test running forever.
  std::vector<std::string> walk(bool forward) {
    constexpr std::size_t kMoreThanAllRows = 200;
    std::vector<std::string> out;
    engine::Row row;
    engine::Error err;
    auto st = forward ? table_->first(row, err) : table_->last(row, err);
    while (st == engine::Status::Ok && out.size() < kMoreThanAllRows) {
      out.push_back(idOf(row));
      st = forward ? table_->next(row, row, err) : table_->prior(row, row, err);
    }
    EXPECT_EQ(st, engine::Status::NoRecord) << describe(err);
    return out;
  }

  std::unique_ptr<engine::Table> table_;
};

TEST_P(Navigation, WalksEqualPlainOrderByInBothDirectionsAndFromTheMiddle) {
  for (const auto& [index, orderBy] : kOrders) {
    SCOPED_TRACE(orderBy);
    engine::Error err;
    ASSERT_EQ(table_->setOrder(index, err), engine::Status::Ok);
    const auto expected = directOrder("N", "ID", orderBy);
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(walk(true), expected);
    auto backwards = walk(false);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);

    // Windows around a row in the middle, nearest first.
    engine::Row middle;
    ASSERT_EQ(table_->first(middle, err), engine::Status::Ok);
    for (int i = 0; i < 25; ++i) ASSERT_EQ(table_->next(middle, middle, err), engine::Status::Ok);
    std::vector<engine::Row> window;
    ASSERT_EQ(table_->scan(middle, true, 12, window, err), engine::Status::Ok);
    std::vector<std::string> ids;
    for (const auto& r : window) ids.push_back(idOf(r));
    EXPECT_EQ(ids, std::vector<std::string>(expected.begin() + 26, expected.begin() + 38));
    ASSERT_EQ(table_->scan(middle, false, 30, window, err), engine::Status::Ok);
    ids.clear();
    for (const auto& r : window) ids.push_back(idOf(r));
    std::vector<std::string> before(expected.begin(), expected.begin() + 25);
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(ids, before) << "only 25 rows lie before the middle one";
  }
}

// Both sides of a row in one call: the same rows as the two scans, at the
// ends of the order, with either side not asked for, and under a filter.
// A unique index still lets many rows be empty: NULL, NULL and 'A' are
// three rows, and a walk in its order visits each of them, both ways.
TEST_P(Navigation, AUniqueIndexOnAFieldThatMayBeEmptyVisitsEveryRow) {
  create({"U", {field("ID", FieldType::Int32, 0, true), field("CODE", FieldType::VarChar, 5)}, {"ID"}});
  index({"U_CODE", "U", {"CODE"}, true});
  table_ = open("U");
  for (const auto& [id, code] : {std::pair{2, V()}, std::pair{3, V::text("A")}, std::pair{1, V()}})
    insert(*table_, {V::integer(id), code});
  engine::Error err;
  ASSERT_EQ(table_->setOrder(1, err), engine::Status::Ok) << describe(err);
  ASSERT_TRUE(table_->indexes()[1].unique);
  const std::vector<std::string> expected = {"1", "2", "3"};
  ASSERT_EQ(directOrder("U", "ID", "CODE"), expected);
  EXPECT_EQ(walk(true), expected);
  auto backwards = walk(false);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, expected);
}

TEST_P(Navigation, AroundGivesBothSidesAsTheScansDo) {
  for (const auto& [index, orderBy] : kOrders) {
    engine::Error err;
    ASSERT_EQ(table_->setOrder(index, err), engine::Status::Ok);
    const auto expected = directOrder("N", "ID", orderBy);
    engine::Row first;
    std::vector<engine::Row> all;
    ASSERT_EQ(table_->first(first, err), engine::Status::Ok);
    ASSERT_EQ(table_->scan(first, true, 100, all, err), engine::Status::Ok);
    all.insert(all.begin(), first);
    ASSERT_EQ(all.size(), expected.size());
    for (int at : {0, 1, 30, 58, 59}) {
      for (const auto& [before, after] : {std::pair(3, 4), std::pair(0, 2), std::pair(2, 0), std::pair(70, 70)}) {
        SCOPED_TRACE(orderBy + ", row " + std::to_string(at) + ", " + std::to_string(before) + " before, " +
                     std::to_string(after) + " after");
        std::vector<engine::Row> preceding = {engine::Row{}}, following = {engine::Row{}};
        ASSERT_EQ(table_->around(all[static_cast<std::size_t>(at)], before, after, preceding, following, err),
                  engine::Status::Ok)
            << describe(err);
        std::vector<std::string> wantBefore(expected.begin() + std::max(0, at - before), expected.begin() + at);
        std::reverse(wantBefore.begin(), wantBefore.end());
        const std::vector<std::string> wantAfter(expected.begin() + at + 1,
                                                 expected.begin() + std::min(60, at + 1 + after));
        EXPECT_EQ(ids(preceding), wantBefore);
        EXPECT_EQ(ids(following), wantAfter);
      }
    }
  }
  // Under a filter the rows it hides are stepped over, as the scans do.
  engine::Error err;
  ASSERT_EQ(table_->setOrder(1, err), engine::Status::Ok);
  ASSERT_EQ(table_->setFilter("K1 = 1", false, err), engine::Status::Ok) << describe(err);
  table_->setFilterActive(true);
  engine::Row at;
  ASSERT_EQ(table_->first(at, err), engine::Status::Ok);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(table_->next(at, at, err), engine::Status::Ok);
  std::vector<engine::Row> preceding, following, scannedBefore, scannedAfter;
  ASSERT_EQ(table_->around(at, 9, 9, preceding, following, err), engine::Status::Ok) << describe(err);
  ASSERT_EQ(table_->scan(at, false, 9, scannedBefore, err), engine::Status::Ok);
  ASSERT_EQ(table_->scan(at, true, 9, scannedAfter, err), engine::Status::Ok);
  EXPECT_EQ(ids(preceding), ids(scannedBefore));
  EXPECT_EQ(ids(following), ids(scannedAfter));
  EXPECT_EQ(preceding.size(), 5u);
  EXPECT_EQ(following.size(), 9u);
  for (const auto& r : following) EXPECT_EQ(r.values[1], V::integer(1));
}

// Reading ahead gives the rows the scans give, from a row or from either end
// of the order (that end row first), over duplicate and NULL keys.
TEST_P(Navigation, ReadAheadGivesTheScansRowsFromARowOrFromAnEnd) {
  for (const auto& [index, orderBy] : kOrders) {
    engine::Error err;
    ASSERT_EQ(table_->setOrder(index, err), engine::Status::Ok);
    const auto expected = directOrder("N", "ID", orderBy);
    std::vector<engine::Row> all;
    ASSERT_EQ(table_->readAhead(nullptr, true, 100, all, err), engine::Status::Ok) << describe(err);
    ASSERT_EQ(ids(all), expected) << orderBy;
    for (int count : {0, 1, 7, 70}) {
      const auto upTo = static_cast<std::size_t>(std::min(count, 60));
      SCOPED_TRACE(orderBy + ", " + std::to_string(count) + " rows");
      std::vector<engine::Row> rows = {engine::Row{}};
      ASSERT_EQ(table_->readAhead(nullptr, true, count, rows, err), engine::Status::Ok);
      EXPECT_EQ(ids(rows), std::vector<std::string>(expected.begin(), expected.begin() + upTo));
      ASSERT_EQ(table_->readAhead(nullptr, false, count, rows, err), engine::Status::Ok);
      EXPECT_EQ(ids(rows), std::vector<std::string>(expected.rbegin(), expected.rbegin() + upTo));
      for (int at : {0, 29, 59}) {
        for (bool forward : {true, false}) {
          std::vector<engine::Row> scanned;
          ASSERT_EQ(table_->readAhead(&all[static_cast<std::size_t>(at)], forward, count, rows, err),
                    engine::Status::Ok);
          ASSERT_EQ(table_->scan(all[static_cast<std::size_t>(at)], forward, count, scanned, err), engine::Status::Ok);
          EXPECT_EQ(ids(rows), ids(scanned)) << "from row " << at << (forward ? " forward" : " backward");
        }
      }
    }
  }
}

TEST_P(Navigation, StepsFromARowThatNoLongerExists) {
  engine::Error err;
  ASSERT_EQ(table_->setOrder(1, err), engine::Status::Ok);
  const auto expected = directOrder("N", "ID", "K1, K2");
  engine::Row row;
  ASSERT_EQ(table_->first(row, err), engine::Status::Ok);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(table_->next(row, row, err), engine::Status::Ok);
  ASSERT_EQ(table_->remove(row, err), engine::Status::Ok);
  engine::Row neighbour;
  ASSERT_EQ(table_->next(row, neighbour, err), engine::Status::Ok);
  EXPECT_EQ(idOf(neighbour), expected[11]);
  ASSERT_EQ(table_->prior(row, neighbour, err), engine::Status::Ok);
  EXPECT_EQ(idOf(neighbour), expected[9]);
}

TEST_P(Navigation, SeekKeyFindsTheFirstRowWithTheLeadingKey) {
  engine::Error err;
  ASSERT_EQ(table_->setOrder(1, err), engine::Status::Ok);
  const auto expected = directOrder("N", "ID", "K1, K2");
  const auto keys =
      directOrder("N", "coalesce(CAST(\"K1\" AS TEXT), 'null') || '/' || coalesce(\"K2\", 'null')", "K1, K2");
  auto firstWith = [&](const std::string& prefix) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].starts_with(prefix)) return expected[i];
    return std::string("none");
  };
  struct Case {
    std::vector<V> key;
    std::string prefix;
  };
  const std::vector<Case> cases = {{{V::integer(2)}, "2/"},
                                   {{V()}, "null/"},
                                   {{V::integer(1), V::text("b")}, "1/b"},
                                   {{V::integer(-3), V()}, "-3/null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    engine::Row row;
    ASSERT_EQ(table_->seekKey(c.key, row, err), engine::Status::Ok) << describe(err);
    EXPECT_EQ(idOf(row), firstWith(c.prefix));
  }
  engine::Row row;
  EXPECT_EQ(table_->seekKey({V::integer(99)}, row, err), engine::Status::NoRecord);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Navigation, ::testing::ValuesIn(testsupport::driversUnderTest()));

// Stepping one row at a time across NULL keys, in orders whose parts hold
// NULLs at both levels, ascending and descending. NULL sorts as the smallest
// value; ties go by the row identity (the primary key ID), ascending.
class NullKeys : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped()) return;
    create({"Z",
            {field("ID", FieldType::Int32), field("K", FieldType::Int32), field("V", FieldType::VarChar, 3)},
            {"ID"}});
    index({"IX_Z_K", "Z", {"K"}});
    index({"IX_Z_K_V", "Z", {"K", "V"}});
    index({"IX_Z_K_V_DESC", "Z", {"K", "V"}, false, true});
    table_ = open("Z");
    const struct {
      int id;
      V k, v;
    } rows[] = {{1, V(), V()},           {2, V::integer(2), V::text("a")}, {3, V(), V::text("b")},
                {4, V::integer(1), V()}, {5, V(), V::text("a")},           {6, V::integer(1), V::text("b")},
                {7, V(), V()},           {8, V::integer(2), V()}};
    for (const auto& r : rows) insert(*table_, {V::integer(r.id), r.k, r.v});
  }

  // The position of an index in the table's list (-1 when there is none);
  // names compare without regard to case.
  int indexNamed(const std::string& name) const {
    const auto upper = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    };
    const auto& indexes = table_->indexes();
    for (std::size_t i = 0; i < indexes.size(); ++i)
      if (upper(indexes[i].name) == upper(name)) return static_cast<int>(i);
    return -1;
  }

  std::unique_ptr<engine::Table> table_;
};

TEST_P(NullKeys, StepsAcrossNullsInBothDirections) {
  const struct {
    const char* index;
    std::vector<int> ids;  // the whole order
  } orders[] = {
      {"IX_Z_K", {1, 3, 5, 7, 4, 6, 2, 8}},         // NULL, 1, 2
      {"IX_Z_K_V", {1, 7, 5, 3, 4, 6, 8, 2}},       // (NULL NULL) (NULL a) (NULL b) (1 NULL) ...
      {"IX_Z_K_V_DESC", {2, 8, 6, 4, 3, 5, 1, 7}},  // (2 a) (2 NULL) (1 b) (1 NULL) (NULL b) ...
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.index);
    engine::Error err;
    ASSERT_EQ(table_->setOrder(indexNamed(order.index), err), engine::Status::Ok) << describe(err);
    // One step from every row, each way; the ends have no neighbour.
    engine::Row row;
    ASSERT_EQ(table_->first(row, err), engine::Status::Ok) << describe(err);
    for (std::size_t i = 0; i < order.ids.size(); ++i) {
      SCOPED_TRACE("from ID " + std::to_string(order.ids[i]));
      ASSERT_EQ(show(row.values[0]), std::to_string(order.ids[i]));
      engine::Row before, after;
      const auto priorStatus = table_->prior(row, before, err);
      if (i == 0) {
        EXPECT_EQ(priorStatus, engine::Status::NoRecord) << describe(err);
      } else {
        ASSERT_EQ(priorStatus, engine::Status::Ok) << describe(err);
        EXPECT_EQ(show(before.values[0]), std::to_string(order.ids[i - 1]));
      }
      const auto nextStatus = table_->next(row, after, err);
      if (i + 1 == order.ids.size()) {
        EXPECT_EQ(nextStatus, engine::Status::NoRecord) << describe(err);
        break;
      }
      ASSERT_EQ(nextStatus, engine::Status::Ok) << describe(err);
      row = after;
    }
    engine::Row last;
    ASSERT_EQ(table_->last(last, err), engine::Status::Ok);
    EXPECT_EQ(show(last.values[0]), std::to_string(order.ids.back()));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, NullKeys, ::testing::ValuesIn(testsupport::driversUnderTest()));

class Search : public EngineFixture {
 protected:
  void fill(bool caseInsensitiveIndex) {
    create({"P", {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 40)}, {"ID"}});
    index({"IX_NEV", "P", {"NEV"}});
    if (caseInsensitiveIndex) index({"IX_NEV_CI", "P", {"NEV"}, false, false, true});
    table_ = open("P");
    int id = 0;
    for (const char* n : {"Őry Béla", "Zoltán", "őrs Anna", "Orosz Ede", "ÁRPÁD", "Ábel"})
      insert(*table_, {V::integer(++id), V::text(n)});
  }

  std::string prefix(const std::string& p) {
    engine::Row row;
    engine::Error err;
    auto st = table_->seekPrefix(1, p, row, err);
    return st == engine::Status::Ok ? row.values[1].asText() : "none";
  }

  std::unique_ptr<engine::Table> table_;
};

TEST_P(Search, PrefixIgnoresCaseInTheCurrentOrderWithoutAFoldedIndex) {
  fill(false);
  EXPECT_EQ(prefix("ő"), "Őry Béla");
  EXPECT_EQ(prefix("ŐRS"), "őrs Anna");
  EXPECT_EQ(prefix("á"), "ÁRPÁD");
  EXPECT_EQ(prefix("x"), "none");
}

TEST_P(Search, PrefixUsesTheFoldedIndexOrderWhenThereIsOne) {
  fill(true);
  EXPECT_EQ(prefix("ő"), "őrs Anna");
  EXPECT_EQ(prefix("ŐRY"), "Őry Béla");
  EXPECT_EQ(prefix("Á"), "Ábel");
  EXPECT_EQ(prefix("o"), "Orosz Ede");
  EXPECT_EQ(prefix("zz"), "none");
}

TEST_P(Search, ExactKeyRegardsCase) {
  fill(false);
  engine::Error err;
  ASSERT_EQ(table_->setOrder(1, err), engine::Status::Ok);  // IX_NEV
  engine::Row row;
  ASSERT_EQ(table_->seekKey({V::text("Őry Béla")}, row, err), engine::Status::Ok);
  EXPECT_EQ(row.values[0], V::integer(1));
  EXPECT_EQ(table_->seekKey({V::text("őry béla")}, row, err), engine::Status::NoRecord);
}

// A primary key order is the row identity itself on some drivers; the whole
// key must still be searchable, and a key longer than the order refused.
TEST_P(Search, ExactKeyMayNameEveryFieldOfTheOrderAndNoMore) {
  create({"A",
          {field("EA", FieldType::Int32), field("RK", FieldType::Int32), field("MEGJ", FieldType::VarChar, 10)},
          {"EA", "RK"}});
  index({"IX_RK_EA", "A", {"RK", "EA"}, true});
  auto t = open("A");
  for (int ea = 1; ea <= 3; ++ea)
    for (int rk = 3; rk >= 1; --rk) insert(*t, {V::integer(ea), V::integer(rk), V::text(std::to_string(ea * 10 + rk))});
  ASSERT_TRUE(t->indexes()[0].primary);
  struct Case {
    int order;
    std::vector<V> key;
    std::string found;  // MEGJ of the row found, or the refusal
  };
  const std::string tooLong = "$2B01 | The search key has more values than the order of table 'A' has fields.";
  const std::vector<Case> cases = {
      {0, {V::integer(2), V::integer(3)}, "23"},
      {0, {V::integer(2), V::integer(1)}, "21"},
      {0, {V::integer(3)}, "31"},
      {0, {V::integer(2), V::integer(9)}, "none"},
      {1, {V::integer(1), V::integer(3)}, "31"},
      {1, {V::integer(2)}, "12"},
      {0, {V::integer(2), V::integer(3), V::integer(1)}, tooLong},
      {1, {V::integer(1), V::integer(3), V::integer(1)}, tooLong},
      {-1, {V::integer(1)}, tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " / " + std::to_string(c.key.size()) + " values");
    engine::Error err;
    ASSERT_EQ(t->setOrder(c.order, err), engine::Status::Ok);
    engine::Row row;
    const auto st = t->seekKey(c.key, row, err);
    const std::string found = st == engine::Status::Ok         ? row.values[2].asText()
                              : st == engine::Status::NoRecord ? "none"
                                                               : describe(err);
    EXPECT_EQ(found, c.found);
  }
}

// A prefix search with the rows around the row found, in one call: the
// neighbours stand in the cursor's order, which need not be the order the
// search follows (the folded name's index); nothing around a row not found.
TEST_P(Search, PrefixAroundGivesTheRowFoundWithItsNeighboursInTheCursorOrder) {
  fill(true);
  auto ids = [](const std::vector<engine::Row>& rows) {
    std::string out;
    for (const auto& r : rows) out += (out.empty() ? "" : " ") + show(r.values[0]);
    return out;
  };
  struct Case {
    int order;           // 0: the primary key ID, 1: IX_NEV (NEV may be NULL)
    const char* filter;  // "" for none
    const char* prefix;
    int reach;
    const char* expected;  // "found | before, nearest first | after"
  };
  const std::vector<Case> cases = {
      {0, "", "ő", 2, "3 | 2 1 | 4 5"},     {0, "", "ő", 8, "3 | 2 1 | 4 5 6"},  {0, "", "ZO", 8, "2 | 1 | 3 4 5 6"},
      {0, "", "áb", 3, "6 | 5 4 3 | "},     {0, "", "x", 3, "none |  | "},       {0, "ID > 2", "ő", 8, "3 |  | 4 5 6"},
      {0, "ID > 2", "zo", 8, "none |  | "}, {0, "ID > 9", "o", 8, "none |  | "}, {1, "", "ő", 8, "3 | 1 6 5 2 4 | "},
      {1, "", "or", 2, "4 |  | 2 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " / " + c.filter + " / " + c.prefix);
    engine::Error err;
    ASSERT_EQ(table_->setOrder(c.order, err), engine::Status::Ok);
    ASSERT_EQ(table_->setFilter(c.filter, false, err), engine::Status::Ok) << describe(err);
    table_->setFilterActive(*c.filter != 0);
    engine::Row found;
    std::vector<engine::Row> before = {engine::Row{}}, after = {engine::Row{}};
    const auto st = table_->seekPrefixAround(1, c.prefix, c.reach, found, before, after, err);
    ASSERT_NE(st, engine::Status::Failed) << describe(err);
    const std::string got = (st == engine::Status::Ok ? show(found.values[0]) : std::string("none")) + " | " +
                            ids(before) + " | " + ids(after);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_P(Search, PrefixFoldsEveryHungarianAccentedLetterBothWays) {
  create({"H", {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 20)}, {"ID"}});
  index({"IX_H_CI", "H", {"NEV"}, false, false, true});
  auto t = open("H");
  const std::vector<std::pair<std::string, std::string>> letters = {
      {"Á", "á"}, {"É", "é"}, {"Í", "í"}, {"Ó", "ó"}, {"Ö", "ö"}, {"Ő", "ő"}, {"Ú", "ú"}, {"Ü", "ü"}, {"Ű", "ű"}};
  int id = 0;
  for (const auto& [upper, lower] : letters) {
    insert(*t, {V::integer(++id), V::text(upper + "z" + lower)});
    insert(*t, {V::integer(++id), V::text(lower + "y" + upper)});
  }
  for (const auto& [upper, lower] : letters) {
    SCOPED_TRACE(upper);
    engine::Row row;
    engine::Error err;
    ASSERT_EQ(t->seekPrefix(1, upper + "Z" + upper, row, err), engine::Status::Ok) << describe(err);
    EXPECT_EQ(row.values[1], V::text(upper + "z" + lower));
    ASSERT_EQ(t->seekPrefix(1, lower + "y" + lower, row, err), engine::Status::Ok) << describe(err);
    EXPECT_EQ(row.values[1], V::text(lower + "y" + upper));
    EXPECT_EQ(t->seekPrefix(1, lower + "x", row, err), engine::Status::NoRecord);
  }
}

// Lookups read with a record find what the list's own exact search finds
// at that moment: a listed key, a key the list's filter hides, a key with no
// row. A NULL key names no list row, even in a list whose order field holds
// NULLs. PostgreSQL reads them with the record; SQLite, where a search costs
// no round trip, leaves them to the caller. Lists it cannot serve are not
// read: one ordered by row identity, a closed one.
TEST_P(Search, LookupsReadWithARecordFindWhatTheListsExactSearchFinds) {
  create({"PRES",
          {field("ID", FieldType::Int32, 0, true), field("NEV", FieldType::VarChar, 20),
           field("FLAG", FieldType::FixedChar, 1), field("ALT", FieldType::Int16)},
          {"ID"}});
  index({"PRES_ALT", "PRES", {"ALT"}});
  create(
      {"TALK",
       {field("ID", FieldType::Int32, 0, true), field("BY", FieldType::Int16), field("NOTE", FieldType::VarChar, 10)},
       {"ID"}});
  auto list = open("PRES");
  auto talks = open("TALK");
  insert(*list, {V::integer(1), V::text("Kiss Anna"), V::text("I"), V()});
  insert(*list, {V::integer(2), V::text("Nagy Béla"), V::text("H"), V::integer(2)});
  insert(*list, {V::integer(3), V::text("Tóth Ede"), V::text("I"), V::integer(3)});
  const std::vector<V> keys = {V::integer(3), V::integer(2), V::integer(99), V(), V::integer(1)};
  for (std::size_t i = 0; i < keys.size(); ++i) insert(*talks, {V::integer(static_cast<int>(i) + 1), keys[i], V()});
  engine::Error err;
  ASSERT_EQ(list->setOrder(0, err), engine::Status::Ok);
  ASSERT_EQ(list->setFilter("FLAG='I'", false, err), engine::Status::Ok) << describe(err);
  list->setFilterActive(true);
  ASSERT_EQ(talks->setOrder(0, err), engine::Status::Ok);

  EXPECT_EQ(talks->setLookups({{7, list.get()}}, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kBadArgument);
  EXPECT_EQ(talks->setLookups({{1, nullptr}}, err), engine::Status::Failed);
  ASSERT_EQ(talks->setLookups({{1, list.get()}, {2, list.get()}}, err), engine::Status::Ok) << describe(err);

  // What the list's exact search finds for a key: "ID NEV", or "none"; a
  // NULL key finds nothing, whatever the list holds.
  auto search = [&](const V& key) {
    engine::Row row;
    engine::Error e;
    if (key.isNull() || list->seekKey({key}, row, e) != engine::Status::Ok) return std::string("none");
    return show(row.id[0]) + " " + show(row.values[1]);
  };
  auto came = [](const engine::Row& r, std::size_t i) {
    if (r.lookups.size() <= i || !r.lookups[i].read) return std::string("not read");
    const auto& l = r.lookups[i];
    return l.found ? show(l.id[0]) + " " + show(l.values[1]) : std::string("none");
  };
  engine::Row row;
  auto st = talks->first(row, err);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(st, engine::Status::Ok) << describe(err);
    SCOPED_TRACE("key " + show(keys[i]));
    EXPECT_EQ(came(row, 0), postgres() ? search(keys[i]) : "not read");
    // NOTE, a text, is no key for a list ordered by a number.
    EXPECT_EQ(came(row, 1), "not read");
    st = talks->next(row, row, err);
  }
  EXPECT_EQ(st, engine::Status::NoRecord);
  // Rows read ahead bring them as the steps do, in order, from either end.
  std::vector<engine::Row> ahead;
  ASSERT_EQ(talks->readAhead(nullptr, true, 10, ahead, err), engine::Status::Ok) << describe(err);
  ASSERT_EQ(ahead.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(came(ahead[i], 0), postgres() ? search(keys[i]) : "not read") << "key " << show(keys[i]);
  const engine::Row firstTalk = ahead[0];
  ASSERT_EQ(talks->readAhead(&firstTalk, true, 2, ahead, err), engine::Status::Ok) << describe(err);
  ASSERT_EQ(ahead.size(), 2u);
  EXPECT_EQ(came(ahead[1], 0), postgres() ? search(keys[2]) : "not read");
  // The other single-row reads bring them too; a found row is the list's own.
  ASSERT_EQ(talks->seekKey({V::integer(1)}, row, err), engine::Status::Ok);
  EXPECT_EQ(came(row, 0), postgres() ? "3 Tóth Ede" : "not read");
  ASSERT_EQ(talks->reread(row, row, err), engine::Status::Ok);
  if (postgres()) {
    engine::Row again;
    ASSERT_EQ(list->reread({row.lookups[0].id, row.lookups[0].values, {}}, again, err), engine::Status::Ok);
    EXPECT_EQ(again.values, row.lookups[0].values);
  }

  // Ordered by ALT, the list's own search for NULL finds Kiss Anna; the
  // talk without a presenter still finds no one.
  ASSERT_EQ(list->setOrder(1, err), engine::Status::Ok);
  engine::Row nullRow;
  ASSERT_EQ(list->seekKey({V()}, nullRow, err), engine::Status::Ok) << describe(err);
  EXPECT_EQ(show(nullRow.values[1]), show(V::text("Kiss Anna")));
  ASSERT_EQ(talks->seekKey({V::integer(4)}, row, err), engine::Status::Ok);
  ASSERT_TRUE(row.values[1].isNull());
  EXPECT_EQ(came(row, 0), postgres() ? "none" : "not read");
  ASSERT_EQ(talks->seekKey({V::integer(2)}, row, err), engine::Status::Ok);
  EXPECT_EQ(came(row, 0), postgres() ? "none" : "not read") << "key 2 is filtered out";
  ASSERT_EQ(talks->seekKey({V::integer(1)}, row, err), engine::Status::Ok);
  EXPECT_EQ(came(row, 0), postgres() ? "3 Tóth Ede" : "not read");

  ASSERT_EQ(list->setOrder(-1, err), engine::Status::Ok);
  ASSERT_EQ(talks->last(row, err), engine::Status::Ok);
  EXPECT_EQ(came(row, 0), "not read") << "a list ordered by row identity takes no key";
  list.reset();
  ASSERT_EQ(talks->first(row, err), engine::Status::Ok) << describe(err);
  EXPECT_EQ(came(row, 0), "not read") << "the list was closed";
}

INSTANTIATE_TEST_SUITE_P(Drivers, Search, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
