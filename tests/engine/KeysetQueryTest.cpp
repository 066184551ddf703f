// Keyset queries run on a real SQLite table whose two order fields hold NULLs
// and repeated values: from every row, the seeks of a step, run in turn, must
// give exactly the rows that follow (or precede) it in the order, nearest
// first. The expected order is worked out here by sorting in C++, not by SQL.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "sqlite/SqliteDialect.h"
#include "sqlite/SqliteKeyset.h"

namespace {

using engine::Value;
using engine::common::OrderPart;
using Shape = engine::common::KeysetShape;

// The C++ copy of one table row, from which the expected order is worked out. An empty optional
// stands for a NULL field.
struct Row {
  std::int64_t id;
  std::optional<std::string> k1;
  std::optional<std::int64_t> k2;
};

// Every pair of (NULL, "a", "b") and (NULL, 1, 2), each twice, ids not in
// the order of the values.
std::vector<Row> sampleRows() {
  const std::optional<std::string> k1s[] = {std::nullopt, "a", "b"};
  const std::optional<std::int64_t> k2s[] = {std::nullopt, 1, 2};
  std::vector<Row> rows;
  // The ids must be distinct because id is the primary key. 7 and 18 share no factor, so the
  // counters 0 to 17 give each number from 1 to 18 once: 0 gives 1, 1 gives 8, 2 gives 15, 3 gives
  // 4. The two copies of a pair end up 9 apart, such as 1 and 10 for (NULL, NULL).
  std::int64_t id = 0;
  for (int copy = 0; copy < 2; ++copy)
    for (const auto& k2 : k2s)
      for (const auto& k1 : k1s) rows.push_back({(id++ * 7) % 18 + 1, k1, k2});
  return rows;
}

// NULL below every value, as the engine orders.
template <class T>
int compareNullsFirst(const std::optional<T>& a, const std::optional<T>& b) {
  // With at least one side empty the two flags decide: NULL against a value gives 0 - 1 = -1, a
  // value against NULL gives 1, and two NULLs give 0, which leaves the choice to the next order
  // part.
  if (!a || !b) return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
  return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Any name other than k1 and k2 yields the id, and an empty field becomes a default Value, which
// run() binds as NULL.
Value valueOf(const Row& row, const std::string& column) {
  if (column == "k1") return row.k1 ? Value::text(*row.k1) : Value();
  if (column == "k2") return row.k2 ? Value::integer(*row.k2) : Value();
  return Value::integer(row.id);
}

class KeysetQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db_, "CREATE TABLE T (id INTEGER PRIMARY KEY, k1 TEXT, k2 INTEGER)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (const Row& row : rows_) {
      engine::sql::SqlBuilder insert(dialect_);
      insert << "INSERT INTO T VALUES (";
      insert.param(valueOf(row, "id"));
      insert << ", ";
      insert.param(valueOf(row, "k1"));
      insert << ", ";
      insert.param(valueOf(row, "k2"));
      insert << ")";
      // Stepping the statement inside run() is what stores the row; an INSERT returns no rows, so
      // the empty id list is ignored.
      run(insert);
    }
  }
  void TearDown() override { sqlite3_close(db_); }

  // The ids a query returns, in its order.
  std::vector<std::int64_t> run(const engine::sql::SqlBuilder& query) {
    std::vector<std::int64_t> ids;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, query.sql().c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_) << " in " << query.sql();
    // A failed prepare leaves the statement null. The guards here and in the reading loop then
    // skip the work, and the caller gets an empty list beside the recorded failure.
    for (std::size_t i = 0; statement && i < query.params().size(); ++i) {
      const Value& v = query.params()[i];
      // SQLite numbers its parameters from 1, the vector from 0.
      const int n = static_cast<int>(i + 1);
      if (v.isNull()) sqlite3_bind_null(statement, n);
      else if (v.isInteger()) sqlite3_bind_int64(statement, n, v.asInteger());
      else sqlite3_bind_text(statement, n, v.asText().c_str(), -1, SQLITE_TRANSIENT);
    }
    while (statement && sqlite3_step(statement) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return ids;
  }

  // Results are joined as they come, neither sorted nor freed of duplicates, so a row found by two
  // seeks or seeks in the wrong order show up in the comparison.
  std::vector<std::int64_t> runAll(const std::vector<engine::sql::SqlBuilder>& seeks) {
    std::vector<std::int64_t> ids;
    for (const auto& seek : seeks) {
      const std::vector<std::int64_t> more = run(seek);
      ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
  }

  // The rows meeting `keep`, sorted by `parts` (each part names a column).
  std::vector<Row> sorted(const std::vector<OrderPart>& parts, bool (*keep)(const Row&)) const {
    std::vector<Row> out;
    for (const Row& row : rows_)
      if (!keep || keep(row)) out.push_back(row);
    std::sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
      for (const OrderPart& part : parts) {
        int c = part.expr == "k1"   ? compareNullsFirst(a.k1, b.k1)
                : part.expr == "k2" ? compareNullsFirst(a.k2, b.k2)
                                    : compareNullsFirst<std::int64_t>(a.id, b.id);
        // Turning the sign also moves the NULLs of a descending part to the end.
        if (part.descending) c = -c;
        if (c != 0) return c < 0;
      }
      // With the unique id as the last part, two different rows never compare equal, so the result
      // is fixed even though std::sort is not stable.
      return false;
    });
    return out;
  }

  static std::vector<std::int64_t> ids(std::vector<Row>::const_iterator from, std::vector<Row>::const_iterator to) {
    std::vector<std::int64_t> out;
    for (auto it = from; it != to; ++it) out.push_back(it->id);
    return out;
  }

  engine::sqlite::SqliteDialect dialect_;
  sqlite3* db_ = nullptr;
  const std::vector<Row> rows_ = sampleRows();
};

struct OrderCase {
  const char* name;
  std::vector<OrderPart> parts;  // the row identity last
  bool (*keep)(const Row&);      // the filter's rows; null: no filter
};

// An empty k2 counts as different from 2, so 12 of the 18 rows stay, the NULL ones included. The
// SQL filter in shapeFor() has to pick the same rows, hence IS NOT: with <> the NULL rows would
// drop out.
bool notTwo(const Row& row) { return row.k2 != 2; }

const OrderCase kOrders[] = {
    {"k1, k2", {{"k1"}, {"k2"}, {"id", false, true}}, nullptr},
    {"k1, k2 descending", {{"k1"}, {"k2", true}, {"id", false, true}}, nullptr},
    {"k1 descending, k2", {{"k1", true}, {"k2"}, {"id", false, true}}, nullptr},
    {"all descending", {{"k1", true}, {"k2", true}, {"id", true, true}}, nullptr},
    {"k2, k1 with a filter", {{"k2"}, {"k1"}, {"id", false, true}}, notTwo},
};

// The shape keeps a pointer to the dialect, so the dialect must outlive it; the tests pass the
// fixture's own member.
Shape shapeFor(const engine::sql::SqlDialect& dialect, const OrderCase& c) {
  Shape shape{&dialect, "id", "T", c.parts, nullptr};
  if (c.keep) shape.filter = [](engine::sql::SqlBuilder& b) { b << "k2 IS NOT 2"; };
  return shape;
}

TEST_F(KeysetQuery, StepsFromEveryRowGiveTheRestOfTheOrderNearestFirst) {
  for (const OrderCase& c : kOrders) {
    SCOPED_TRACE(c.name);
    const Shape shape = shapeFor(dialect_, c);
    const std::vector<Row> order = sorted(c.parts, c.keep);
    for (std::size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE("from id " + std::to_string(order[i].id));
      std::vector<Value> position;
      // A position has one value for each order part, in the same sequence and ending with the id,
      // which tells apart the two rows that share k1 and k2.
      for (const OrderPart& part : c.parts) position.push_back(valueOf(order[i], part.expr));

      // The limit of 100 exceeds the 18 rows, so it cuts nothing off. The starting row itself is
      // not expected, and from the last row the answer is empty.
      EXPECT_EQ(runAll(engine::sqlite::stepSeeks(shape, position, true, 100)),
                ids(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end()));
      // Backward, the nearest row comes first. In the order "k1, k2" the ids begin 1, 10, 4, 13,
      // so a step back from id 4 must give 10, then 1.
      std::vector<std::int64_t> before = ids(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i));
      std::reverse(before.begin(), before.end());
      EXPECT_EQ(runAll(engine::sqlite::stepSeeks(shape, position, false, 100)), before);
    }
  }
}

TEST_F(KeysetQuery, EndsReadFromEitherEndUpToTheLimit) {
  for (const OrderCase& c : kOrders) {
    SCOPED_TRACE(c.name);
    const Shape shape = shapeFor(dialect_, c);
    const std::vector<Row> order = sorted(c.parts, c.keep);
    EXPECT_EQ(run(engine::common::endQuery(shape, true, 100)), ids(order.begin(), order.end()));
    EXPECT_EQ(run(engine::common::endQuery(shape, true, 3)), ids(order.begin(), order.begin() + 3));
    std::vector<std::int64_t> backward = ids(order.begin(), order.end());
    std::reverse(backward.begin(), backward.end());
    // Keeps the last four rows of the order, the very last one first. Even the filtered order has
    // 12 rows, so cutting to 3 or 4 stays within range.
    backward.resize(4);
    EXPECT_EQ(run(engine::common::endQuery(shape, false, 4)), backward);
  }
}

// A key holding NULL finds the rows whose field is NULL (not none, as "= NULL" would).
TEST_F(KeysetQuery, AKeyFindsItsRowsNullsIncludedInOrder) {
  // The order is k1, then k2 descending, without a filter.
  const OrderCase& c = kOrders[1];
  const Shape shape = shapeFor(dialect_, c);
  const std::vector<Row> order = sorted(c.parts, nullptr);
  struct KeyCase {
    // A key may be shorter than the order: one value fixes k1 alone, two fix k1 and k2. The key
    // "a" must give the ids 5, 14, 2, 11, 8, 17, that is k2 = 2, then 1, then NULL, and by id
    // within each pair. The key "c" matches nothing and must give an empty list.
    std::vector<Value> key;
    bool (*match)(const Row&);
  } cases[] = {
      {{Value()}, [](const Row& r) { return !r.k1; }},
      {{Value::text("a")}, [](const Row& r) { return r.k1 == "a"; }},
      {{Value::text("b"), Value()}, [](const Row& r) { return r.k1 == "b" && !r.k2; }},
      {{Value(), Value::integer(2)}, [](const Row& r) { return !r.k1 && r.k2 == 2; }},
      {{Value::text("c")}, [](const Row&) { return false; }},
  };
  for (const KeyCase& k : cases) {
    std::vector<std::int64_t> expected;
    for (const Row& row : order)
      if (k.match(row)) expected.push_back(row.id);
    EXPECT_EQ(run(engine::sqlite::keyQuery(shape, k.key, 100)), expected);
  }
}

}  // namespace
