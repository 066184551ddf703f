// Other users' committed changes as a connection hears of them: which table
// and row, never its own, nothing before the commit, nothing while idle, a
// whole table for a bulk change, and the trigger given to a table made
// without one. The notice's text is read with care: it is whatever a
// session of the server chose to send on the channel.
#include <thread>

#include "EngineFixture.h"
#include "pg/PgNotices.h"

using namespace enginetest;
using V = engine::Value;

namespace {

// Two connections to one database: db() watches and takes the notices, while other_ writes as
// another user would. L stays open on the watching side through table_; M is opened there only by
// the tests that need its keys, because a key is read only for a table open on that connection.
class ChangeNotices : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    create({"L", {field("ID", FieldType::Int32, 0, true), field("NEV", FieldType::VarChar, 20)}, {"ID"}});
    create({"M", {field("ID", FieldType::Int32, 0, true)}, {"ID"}});
    table_ = open("L");
    row_ = insert(*table_, {V::integer(1), V::text("a")});
    engine::Error err;
    ASSERT_EQ(db().watchChanges(watch_, err), Status::Ok) << describe(err);
    // The LISTEN goes with the next request.
    engine::Row row;
    // Any request would do. Until one is sent the server does not know of the listener, and
    // PostgreSQL does not deliver notices committed before a LISTEN.
    ASSERT_EQ(table_->first(row, err), Status::Ok);
    other_ = connectAgain();
  }

  // What arrived within two seconds (at once when something did).
  engine::Changes take() {
    engine::Changes changes;
    // 40 tries of 50 ms make the two seconds. The loop ends at the first batch with something in
    // it, so a large change may still have more to come, and a test that expects nothing waits the
    // whole time.
    for (int tries = 0; tries < 40; ++tries) {
      engine::Error err;
      EXPECT_EQ(db().takeChanges(changes, watch_, err), Status::Ok) << describe(err);
      if (changes.everything || !changes.rows.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return changes;
  }
  void writeAsOther(const std::string& table, const std::vector<V>& values) {
    std::unique_ptr<engine::Table> t;
    engine::Error err;
    // The table is opened on other_, so the insert belongs to a transaction begun there, if there
    // is one, and is then heard only after its commit.
    ASSERT_EQ(other_->openTable(table, true, {}, t, err), Status::Ok);
    insert(*t, values);
  }

  std::unique_ptr<engine::Table> table_;
  engine::Row row_;
  engine::ChangeWatch watch_;
  std::unique_ptr<engine::Connection> other_;
};

TEST_P(ChangeNotices, AnotherConnectionsCommitIsHeardAndOurOwnIsNot) {
  engine::Error err;
  engine::Row written;
  ASSERT_EQ(table_->update(row_, {V::integer(1), V::text("mine")}, written, err), Status::Ok);
  // Nothing should come, so this waits the full two seconds, which gives an echo of our own update
  // time to show up.
  engine::Changes own = take();
  EXPECT_FALSE(own.everything);
  EXPECT_TRUE(own.rows.empty()) << "our own change is no notice";

  writeAsOther("L", {V::integer(2), V::text("theirs")});
  engine::Changes theirs = take();
  // PostgreSQL provides a socket to wait on and names table and key; SQLite provides an interval
  // for polling and can only say that something changed. The key comes back as an integer because
  // L is open here and its ID is one.
  if (postgres()) {
    EXPECT_GE(watch_.socket, 0);
    EXPECT_FALSE(theirs.everything);
    ASSERT_EQ(theirs.rows.size(), 1u);
    EXPECT_EQ(theirs.rows[0].table, "L");
    EXPECT_EQ(theirs.rows[0].key, std::vector<V>{V::integer(2)});
  } else {
    EXPECT_EQ(watch_.pollMs, 250);
    EXPECT_TRUE(theirs.everything) << "SQLite cannot say which row";
  }
}

TEST_P(ChangeNotices, NothingArrivesBeforeTheCommitAndNothingCostsARoundTripWhileIdle) {
  engine::Error err;
  ASSERT_EQ(other_->begin(err), Status::Ok);
  writeAsOther("M", {V::integer(7)});
  // Counted after the other connection's insert and just before the loop, so the difference is
  // what the twenty calls cost.
  const std::uint64_t before = roundTrips();
  engine::Changes changes;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(db().takeChanges(changes, watch_, err), Status::Ok);
    EXPECT_FALSE(changes.everything || !changes.rows.empty()) << "not yet committed";
  }
  // Checked before the commit and before take(), so only calls that found nothing are counted.
  EXPECT_EQ(roundTrips(), before) << "taking notices never asks the server";
  ASSERT_EQ(other_->commit(err), Status::Ok);
  changes = take();
  if (postgres()) {
    ASSERT_EQ(changes.rows.size(), 1u);
    EXPECT_EQ(changes.rows[0].table, "M");
  } else {
    EXPECT_TRUE(changes.everything);
  }
}

// A bulk change names its first 98 rows, then the whole table once.
TEST_P(ChangeNotices, ATransactionOfManyRowsEndsInOneNoticeForTheWholeTable) {
  const auto mine = open("M");  // a key is read as the rows of a table open here
  engine::Error err;
  // One transaction around all 300 inserts, since the limit on named rows applies per transaction;
  // committed singly, each row would be named.
  ASSERT_EQ(other_->begin(err), Status::Ok);
  std::unique_ptr<engine::Table> t;
  ASSERT_EQ(other_->openTable("M", true, {}, t, err), Status::Ok);
  for (int id = 1; id <= 300; ++id) insert(*t, {V::integer(id)});
  ASSERT_EQ(other_->commit(err), Status::Ok);
  engine::Changes changes = take();
  if (!postgres()) {
    EXPECT_TRUE(changes.everything) << "SQLite names no rows at all";
    return;
  }
  // take() returns with the first batch, so the rest gets time to arrive and is appended in order
  // before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  engine::Changes rest;
  ASSERT_EQ(db().takeChanges(rest, watch_, err), Status::Ok);
  changes.rows.insert(changes.rows.end(), rest.rows.begin(), rest.rows.end());
  // 300 inserts end in 100 entries: position 98 holds ID 99, the last row named, and position 99
  // has no key and stands for the whole table, which covers IDs 100 to 300.
  ASSERT_EQ(changes.rows.size(), 100u);
  EXPECT_EQ(changes.rows[98].key, std::vector<V>{V::integer(99)});
  EXPECT_TRUE(changes.rows[99].key.empty()) << "the whole table";
}

TEST_P(ChangeNotices, UpgradeGivesATableWithoutTriggersItsNotices) {
  if (!postgres()) {
    std::vector<std::string> tables;
    engine::Error err;
    EXPECT_EQ(db().administration()->installChangeNotices(tables, err), Status::Ok);
    EXPECT_TRUE(tables.empty()) << "SQLite needs none";
    return;
  }
  // Keeps M open on the watching connection; otherwise the last notice would come without the key
  // 2 that is checked at the end.
  const auto mine = open("M");
  // Both triggers go, the one for changed rows and the one for TRUNCATE, so M is like a table made
  // without notices.
  directExec("DROP TRIGGER _events_notify ON \"M\"; DROP TRIGGER _events_notify_truncate ON \"M\"");
  writeAsOther("M", {V::integer(1)});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine::Changes none = take();
  EXPECT_TRUE(none.rows.empty()) << "no trigger, no notice";

  std::vector<std::string> tables;
  engine::Error err;
  ASSERT_EQ(other_->administration()->installChangeNotices(tables, err), Status::Ok) << describe(err);
  // Only M is reported, because L still has its triggers. The list is replaced by each call, not
  // added to: the second call gets it with M inside and hands it back empty.
  EXPECT_EQ(tables, std::vector<std::string>{"M"});
  ASSERT_EQ(other_->administration()->installChangeNotices(tables, err), Status::Ok);
  EXPECT_TRUE(tables.empty()) << "a second upgrade has nothing to do";
  // A new ID, so the notice can only come from this insert and not from the one made without a
  // trigger.
  writeAsOther("M", {V::integer(2)});
  engine::Changes changes = take();
  ASSERT_EQ(changes.rows.size(), 1u);
  EXPECT_EQ(changes.rows[0].key, std::vector<V>{V::integer(2)});
}

// A table that no cursor of this connection has open is named without a
// key: nobody here shows its rows.
TEST_P(ChangeNotices, ATableNotOpenHereIsNamedWithoutAKey) {
  // M is open on other_ while it writes, but that does not count: what matters is whether the
  // connection that takes the notices has it open.
  writeAsOther("M", {V::integer(3)});
  engine::Changes changes = take();
  if (!postgres()) {
    EXPECT_TRUE(changes.everything) << "SQLite names no tables";
    return;
  }
  ASSERT_EQ(changes.rows.size(), 1u);
  EXPECT_EQ(changes.rows[0].table, "M");
  EXPECT_TRUE(changes.rows[0].key.empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChangeNotices, ::testing::ValuesIn(testsupport::driversUnderTest()));

// A payload is a row of length:bytes items, first the table and then the key parts, with '-' for a
// NULL part. In 10:TRESZTVEVO2:12 ten bytes give the name and the next two give 12. Text whose
// lengths do not add up is refused as a whole, never read in part.
TEST(NoticeText, OnlyWellFormedPayloadsAreRead) {
  using engine::pg::parseNotice;
  struct Case {
    std::string payload;
    bool read;
    std::string table;
    std::size_t parts;
  };
  const Case cases[] = {
      {"1:L", true, "L", 0},
      {"10:TRESZTVEVO2:12", true, "TRESZTVEVO", 1},
      {"1:T1:1-3:a:b", true, "T", 3},  // a NULL part, and a part holding ':'
      {"5:Élő", true, "Élő", 0},       // lengths in bytes
      {"", false, "", 0},
      {"0:", false, "", 0},
      {"5:L", false, "", 0},  // longer than the payload
      {"1:L99999999999999999999:x", false, "", 0},
      {"1:Lx", false, "", 0},
      {"L", false, "", 0},
      {"-1:L", false, "", 0},
  };
  for (const Case& c : cases) {
    const auto notice = parseNotice(c.payload);
    EXPECT_EQ(notice.has_value(), c.read) << c.payload;
    // A refused payload has no notice to look into, and one read against expectation has already
    // failed above.
    if (!notice || !c.read) continue;
    EXPECT_EQ(notice->table, c.table) << c.payload;
    EXPECT_EQ(notice->key.size(), c.parts) << c.payload;
  }
  const auto parts = parseNotice("1:T1:1-3:a:b");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->key[0], std::optional<std::string>("1"));
  EXPECT_FALSE(parts->key[1]);
  // The length says where the part ends, so the colon inside it is data and no separator.
  EXPECT_EQ(parts->key[2], std::optional<std::string>("a:b"));
}

// noticeKey turns the text parts into values by the types of the identifying fields. An empty
// result means that the row is not known, so the notice has to be taken as touching any row of the
// table.
TEST(NoticeText, AKeyIsTakenOnlyWhereItsKindCanBeCompared) {
  using namespace engine::pg;
  Catalog catalog;
  catalog.fields = {field("ID", FieldType::Int32), field("CODE", FieldType::FixedChar, 4),
                    field("WHEN", FieldType::Date)};
  // The identity pairs the quoted column names with their positions in fields: ID at 0 and CODE at
  // 1.
  catalog.identity = {{"\"ID\"", "\"CODE\""}, {0, 1}};
  EXPECT_EQ(noticeKey(*parseNotice("1:T2:121:x"), catalog), (std::vector<V>{V::integer(12), V::text("x")}));
  EXPECT_EQ(noticeKey(*parseNotice("1:T2:124:ab  "), catalog), (std::vector<V>{V::integer(12), V::text("ab")}))
      << "char(n) padding is no part of the value";
  // A NULL part becomes a null value and keeps its place; it does not make the key unusable.
  EXPECT_EQ(noticeKey(*parseNotice("1:T-1:x"), catalog), (std::vector<V>{V(), V::text("x")}));
  // The part 1x starts like a number but is not one throughout, so the whole key is dropped and
  // not cut to 1.
  EXPECT_TRUE(noticeKey(*parseNotice("1:T2:1x1:x"), catalog).empty()) << "not a number";
  EXPECT_TRUE(noticeKey(*parseNotice("1:T2:12"), catalog).empty()) << "too few parts";
  EXPECT_TRUE(noticeKey(*parseNotice("1:T"), catalog).empty()) << "the whole table";
  catalog.identity = {{"\"WHEN\""}, {2}};
  EXPECT_TRUE(noticeKey(*parseNotice("1:T10:2026-01-01"), catalog).empty()) << "a date key: any row";
  // Rows identified by ctid have no field behind them, hence position -1, which must not be used
  // to look up a type.
  catalog.identity = {{"ctid"}, {-1}};
  EXPECT_TRUE(noticeKey(*parseNotice("1:T5:(0,1)"), catalog).empty());
}

}  // namespace
