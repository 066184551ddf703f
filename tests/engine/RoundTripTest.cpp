// Round trips of the PostgreSQL driver: a table's catalog is read once per
// connection in one round trip, and every move or search, the first use of
// its statement included, is one round trip.
#include <functional>

#include "EngineFixture.h"
#include "pg/PgCore.h"

using namespace enginetest;

namespace {

// Measures what an operation costs as the difference of the fixture's round trip counter before
// and after it. Setup makes two tables but opens and fills only one, so the tests start with that
// table's catalog read and the other's not. One test runs a fixed list of steps through a second
// cursor, where later steps start from the rows and the order that earlier ones left. The other
// makes statements fail and then goes on using the same connection.
class RoundTrips : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so without this
    // check the setup would go on regardless.
    if (IsSkipped() || HasFatalFailure()) return;
    createPeople();
    index({"PEOPLE_NEV_CI", "PEOPLE", {"NEV"}, false, false, true});
    // Left unopened and empty: its first opening is a counted step below, and the lookup steps
    // have no list row to find in it.
    create({"OTHER", {field("ID", FieldType::Int32, 0, true)}, {"ID"}});
    people_ = open("PEOPLE");
    ASSERT_TRUE(people_);
    // Odd keys get Kiss and even ones Nagy, so 1, 3 and 5 match the prefix "k", and 2 and 4 match
    // "na".
    for (int i = 1; i <= 5; ++i) insert(*people_, {Value::integer(i), Value::text(i % 2 ? "Kiss" : "Nagy")});
  }

  // The round trips `work` makes.
  std::uint64_t trips(const std::function<void()>& work) {
    const std::uint64_t before = roundTrips();
    work();
    return roundTrips() - before;
  }

  std::unique_ptr<engine::Table> people_;
};

TEST_P(RoundTrips, OpeningReadsTheCatalogOnceAndEveryMoveIsOneRoundTrip) {
  std::unique_ptr<engine::Table> t, again, other;
  engine::Error err;
  Row row, next;
  std::vector<Row> before, after;
  struct Step {
    const char* what;
    std::function<void()> work;
    std::uint64_t expected;
  };
  const std::vector<Step> steps = {
      // PEOPLE's catalog was read when the fixture opened it.
      {"a second cursor on the same table", [&] { again = open("PEOPLE"); }, 0},
      {"a table not read before", [&] { other = open("OTHER"); }, 1},
      {"first row in key order, statement prepared on the way",
       [&] {
         // setOrder is part of the counted work, so the expected 1 also shows that choosing an
         // order sends nothing by itself.
         ASSERT_EQ(again->setOrder(0, err), Status::Ok);
         ASSERT_EQ(again->first(row, err), Status::Ok);
       },
       1},
      {"next", [&] { ASSERT_EQ(again->next(row, next, err), Status::Ok); }, 1},
      {"prior", [&] { ASSERT_EQ(again->prior(next, row, err), Status::Ok); }, 1},
      {"exact search by the full key", [&] { ASSERT_EQ(again->seekKey({Value::integer(4)}, row, err), Status::Ok); },
       1},
      {"order by the folded name, first row",
       [&] {
         ASSERT_EQ(again->setOrder(1, err), Status::Ok);
         ASSERT_EQ(again->first(row, err), Status::Ok);
       },
       1},
      {"prefix search", [&] { ASSERT_EQ(again->seekPrefix(1, "na", row, err), Status::Ok); }, 1},
      {"prefix search again, statement prepared", [&] { ASSERT_EQ(again->seekPrefix(1, "k", row, err), Status::Ok); },
       1},
      {"rows on both sides of a row", [&] { ASSERT_EQ(again->around(row, 3, 3, before, after, err), Status::Ok); }, 1},
      {"prefix search with the rows around the row found, key order",
       [&] {
         ASSERT_EQ(again->setOrder(0, err), Status::Ok);
         ASSERT_EQ(again->seekPrefixAround(1, "na", 8, row, before, after, err), Status::Ok);
       },
       1},
      {"a step bringing a lookup's list row along",
       [&] {
         ASSERT_EQ(other->setOrder(0, err), Status::Ok);
         ASSERT_EQ(again->setLookups({{0, other.get()}}, err), Status::Ok);
         ASSERT_EQ(again->next(row, next, err), Status::Ok);
         ASSERT_EQ(next.lookups.size(), 1u);
         // OTHER holds no rows, so read tells that the lookup was answered, not that a list row
         // was found.
         EXPECT_TRUE(next.lookups[0].read);
       },
       1},
      {"rows read ahead from a row, each with its lookup's list row",
       [&] {
         ASSERT_EQ(again->readAhead(&row, true, 3, before, err), Status::Ok);
         ASSERT_EQ(before.size(), 3u);
         EXPECT_TRUE(before[2].lookups.at(0).read);
       },
       1},
      {"rows read ahead from the last one",
       [&] { ASSERT_EQ(again->readAhead(nullptr, false, 4, after, err), Status::Ok); }, 1},
      // The neighbours of the row found are stepped to on the server only in
      // an order whose parts are never NULL; the folded name may be.
      {"prefix search with the rows around it, order of a name that may be NULL",
       [&] {
         ASSERT_EQ(again->setOrder(1, err), Status::Ok);
         ASSERT_EQ(again->seekPrefixAround(1, "k", 8, row, before, after, err), Status::Ok);
       },
       2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // An ASSERT that fails in a step leaves only its lambda, so the loop goes on and later steps
    // run on whatever the shared rows then hold.
    EXPECT_EQ(trips(s.work), s.expected) << describe(err);
  }
  EXPECT_EQ(row.values[1], Value::text("Kiss"));
  // Five rows less the one found leave 4, fewer than the 8 asked for. The vectors were filled by
  // the read-ahead steps before, so the sum also shows that the last search replaced their
  // contents.
  EXPECT_EQ(before.size() + after.size(), 4u);
}

TEST_P(RoundTrips, AFailedStatementLeavesTheConnectionUsable) {
  engine::Error err;
  Row row, written;
  // Refused when run (a key violation), then when prepared (the table is gone).
  EXPECT_EQ(people_->insert({Value::integer(1), Value::text("again")}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kKeyViolation) << describe(err);
  EXPECT_EQ(people_->insert({Value::integer(6), Value::text("Új")}, written, err), Status::Ok) << describe(err);
  auto copy = open("PEOPLE");
  ASSERT_TRUE(copy);
  directExec("ALTER TABLE \"PEOPLE\" RENAME TO \"GONE\"");
  // copy was opened before the rename and has its catalog, so the missing name is met only when
  // this first use prepares the statement. The same call must succeed below once the name is back.
  EXPECT_EQ(copy->last(row, err), Status::Failed);
  directExec("ALTER TABLE \"GONE\" RENAME TO \"PEOPLE\"");
  ASSERT_EQ(copy->last(row, err), Status::Ok) << describe(err);
  EXPECT_EQ(row.values[0], Value::integer(6));
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, RoundTrips, ::testing::Values("postgresql"));

}  // namespace
