// Writes by row identity, and what other users' changes make of them.
#include <sys/stat.h>

#include <functional>
#include <utility>
#include <vector>

#include "EngineFixture.h"

using namespace enginetest;
using V = engine::Value;

namespace {

class Writes : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    create({"W",
            {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 40, true), field("N", FieldType::Int16)},
            {"ID"}});
    table_ = open("W");
    row_ = insert(*table_, {V::integer(10), V::text("Anna"), V::integer(1)});
  }
  std::unique_ptr<engine::Table> table_;
  engine::Row row_;
};

TEST_P(Writes, InsertAndUpdateReturnTheWrittenRow) {
  EXPECT_EQ(row_.values, (std::vector<V>{V::integer(10), V::text("Anna"), V::integer(1)}));
  engine::Row written;
  engine::Error err;
  // Changing the key moves the row; the written row is found at its new place.
  ASSERT_EQ(table_->update(row_, {V::integer(5), V::text("Béla"), V()}, written, err), Status::Ok) << describe(err);
  EXPECT_EQ(written.values, (std::vector<V>{V::integer(5), V::text("Béla"), V()}));
  engine::Row again;
  ASSERT_EQ(table_->reread(written, again, err), Status::Ok);
  EXPECT_EQ(again.values, written.values);
  EXPECT_EQ(table_->reread(row_, again, err), Status::NoRecord);
}

TEST_P(Writes, ChangedOrDeletedMeanwhileIsReported) {
  engine::Row written;
  engine::Error err;
  directExec("UPDATE \"W\" SET \"N\" = 2 WHERE \"ID\" = 10");
  EXPECT_EQ(table_->update(row_, {V::integer(10), V::text("X"), V::integer(3)}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordChanged) << describe(err);
  EXPECT_NE(describe(err).find('W'), std::string::npos);

  directExec("DELETE FROM \"W\" WHERE \"ID\" = 10");
  EXPECT_EQ(table_->update(row_, {V::integer(10), V::text("X"), V::integer(3)}, written, err), Status::NoRecord);
  EXPECT_EQ(err.code, engine::code::kNoRecord);
  EXPECT_EQ(table_->remove(row_, err), Status::NoRecord);
  EXPECT_EQ(err.code, engine::code::kNoRecord);
}

// Every NoRecord, whichever method answers it, fills the error with
// kNoRecord and a text naming the table, so that a caller that treats it
// as a failure has the engine's words to show; the Row passed in is left
// as it was. With lookups set, a server reads records another way.
TEST_P(Writes, EveryNoRecordFillsTheErrorAndLeavesTheRow) {
  engine::Error err;
  ASSERT_EQ(table_->setOrder(0, err), Status::Ok) << describe(err);
  auto list = open("W", false);
  ASSERT_EQ(list->setOrder(0, err), Status::Ok) << describe(err);
  directExec("DELETE FROM \"W\"");
  const engine::Row gone = row_;
  const std::vector<V> values = {V::integer(10), V::text("X"), V()};
  std::vector<engine::Row> before, after;
  bool exact = false;
  engine::PostAnswer answer;
  const std::vector<std::pair<const char*, std::function<Status(engine::Row&)>>> calls = {
      {"first", [&](engine::Row& out) { return table_->first(out, err); }},
      {"last", [&](engine::Row& out) { return table_->last(out, err); }},
      {"next", [&](engine::Row& out) { return table_->next(gone, out, err); }},
      {"prior", [&](engine::Row& out) { return table_->prior(gone, out, err); }},
      {"seekKey", [&](engine::Row& out) { return table_->seekKey({V::integer(10)}, out, err); }},
      {"seekPrefix", [&](engine::Row& out) { return table_->seekPrefix(1, "An", out, err); }},
      {"seekPrefixAround",
       [&](engine::Row& out) { return table_->seekPrefixAround(1, "An", 2, out, before, after, err); }},
      {"locateAround",
       [&](engine::Row& out) { return table_->locateAround({V::integer(10)}, 2, out, exact, before, after, err); }},
      {"reread", [&](engine::Row& out) { return table_->reread(gone, out, err); }},
      {"rereadAndLock", [&](engine::Row& out) { return table_->rereadAndLock(gone, out, err); }},
      {"update", [&](engine::Row& out) { return table_->update(gone, values, out, err); }},
      {"remove", [&](engine::Row&) { return table_->remove(gone, err); }},
      {"post", [&](engine::Row&) { return table_->post(&gone, values, true, answer, err); }},
  };
  for (const bool withLookups : {false, true}) {
    if (withLookups) {
      ASSERT_EQ(table_->setLookups({{0, list.get()}}, err), Status::Ok) << describe(err);
    }
    for (const auto& [what, call] : calls) {
      SCOPED_TRACE(std::string(what) + (withLookups ? " with lookups" : ""));
      err.clear();
      engine::Row out = gone;
      EXPECT_EQ(call(out), Status::NoRecord);
      EXPECT_EQ(err.code, engine::code::kNoRecord) << describe(err);
      ASSERT_FALSE(err.texts.empty());
      EXPECT_NE(err.texts[0].find("'W'"), std::string::npos) << describe(err);
      EXPECT_EQ(out.values, gone.values) << "the row passed in is left as it was";
    }
  }
}

// A post whose written row leaves the filter answers Ok for the write and
// NoRecord, with its error filled, for the re-read that followed it.
TEST_P(Writes, APostedRowThatLeavesTheFilterIsReportedAsNotReadAgain) {
  engine::Error err;
  ASSERT_EQ(table_->setFilter("N = 1", false, err), Status::Ok) << describe(err);
  table_->setFilterActive(true);
  engine::PostAnswer answer;
  ASSERT_EQ(table_->post(&row_, {V::integer(10), V::text("Anna"), V::integer(2)}, false, answer, err), Status::Ok)
      << describe(err);
  EXPECT_EQ(answer.written.values, (std::vector<V>{V::integer(10), V::text("Anna"), V::integer(2)}));
  EXPECT_EQ(answer.reread, Status::NoRecord);
  EXPECT_EQ(answer.rereadError.code, engine::code::kNoRecord) << describe(answer.rereadError);
  ASSERT_FALSE(answer.rereadError.texts.empty());
  EXPECT_NE(answer.rereadError.texts[0].find("'W'"), std::string::npos) << describe(answer.rereadError);
}

// A refused start of a bulk insert lets go of the one the caller held, as
// every start does first.
TEST_P(Writes, ARefusedBulkInsertStartLeavesNoLoadBehind) {
  engine::Administration* administration = nullptr;
  engine::Error err;
  ASSERT_EQ(engine::administrationOf(db(), administration, err), Status::Ok) << describe(err);
  const std::vector<std::pair<std::vector<int>, const char*>> refused = {
      {{}, "names no field"},
      {{1, 1}, "cannot be written twice"},
      {{7}, "has no field number 7"},
  };
  for (const auto& [fields, why] : refused) {
    SCOPED_TRACE(why);
    // A load let go of ends its transaction's use on a server: one each.
    ASSERT_EQ(db().begin(err), Status::Ok) << describe(err);
    std::unique_ptr<engine::BulkInsert> bulk;
    ASSERT_EQ(administration->startBulkInsert(*table_, {0, 1}, bulk, err), Status::Ok) << describe(err);
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(administration->startBulkInsert(*table_, fields, bulk, err), Status::Failed);
    EXPECT_EQ(err.code, engine::code::kBadArgument);
    EXPECT_NE(describe(err).find(why), std::string::npos) << describe(err);
    EXPECT_EQ(bulk, nullptr);
    ASSERT_EQ(db().rollback(err), Status::Ok) << describe(err);
  }
}

// A row whose every field is read-only has nothing to write: update gives
// the row as stored, and a gone row is reported as with any other table.
// Only a server has such tables (an SQLite table always has a column that
// can be written), so these run on PostgreSQL alone.
class ReadOnlyRowWrites : public Writes {};

TEST_P(ReadOnlyRowWrites, UpdateWithNothingToWriteGivesTheStoredRowOrReportsItGone) {
  directExec(
      "CREATE TABLE \"GEN\" (\"ID\" integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
      "\"TWICE\" integer GENERATED ALWAYS AS (\"ID\" * 2) STORED); "
      "INSERT INTO \"GEN\" DEFAULT VALUES");
  auto gen = open("GEN");
  ASSERT_TRUE(gen);
  engine::Row row, written;
  engine::Error err;
  ASSERT_EQ(gen->first(row, err), Status::Ok) << describe(err);
  ASSERT_EQ(gen->update(row, row.values, written, err), Status::Ok) << describe(err);
  EXPECT_EQ(written.values, (std::vector<V>{V::integer(1), V::integer(2)}));

  directExec("DELETE FROM \"GEN\"");
  EXPECT_EQ(gen->update(row, row.values, written, err), Status::NoRecord);
  EXPECT_EQ(err.code, engine::code::kNoRecord) << describe(err);
}

// A BEGIN inside a transaction, or a COMMIT or ROLLBACK outside one, does
// nothing on either driver: the open transaction goes on untouched.
TEST_P(Writes, TransactionStatementsOutOfPlaceDoNothing) {
  engine::Error err;
  EXPECT_EQ(db().commit(err), Status::Ok) << describe(err);
  EXPECT_EQ(db().rollback(err), Status::Ok) << describe(err);
  ASSERT_EQ(db().begin(err), Status::Ok) << describe(err);
  ASSERT_EQ(db().begin(err), Status::Ok) << describe(err);
  insert(*table_, {V::integer(11), V::text("Béla"), V()});
  ASSERT_EQ(db().rollback(err), Status::Ok) << describe(err);
  EXPECT_EQ(directOrder("W", "NEV", "ID"), std::vector<std::string>{"Anna"}) << "the second BEGIN committed";
  EXPECT_EQ(db().rollback(err), Status::Ok) << describe(err);
}

TEST_P(Writes, ConstraintFailuresHaveTheirOwnCodes) {
  engine::Row written;
  engine::Error err;
  EXPECT_EQ(table_->insert({V::integer(10), V::text("B"), V()}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kKeyViolation);
  ASSERT_EQ(err.texts.size(), 2u);
  EXPECT_EQ(err.texts[0], "Key violation.");
  EXPECT_NE(err.texts[1].find("'W'"), std::string::npos) << err.texts[1];

  EXPECT_EQ(table_->insert({V::integer(11), V(), V()}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRequiredMissing);
  EXPECT_NE(err.texts[0].find("'NEV'"), std::string::npos) << err.texts[0];
}

// A required integer key given no value is refused as any required field
// is, on SQLite too, where such a key is the rowid and NULL would take the
// next number: by insert, update and a bulk insert that does not write it.
TEST_P(Writes, ARequiredIntegerKeyWithoutAValueIsRefused) {
  createPeople();
  auto people = open("PEOPLE");
  const engine::Row anna = insert(*people, {V::integer(1), V::text("Anna")});
  engine::Row written;
  engine::Error err;
  auto refusedForId = [&](Status status) {
    EXPECT_EQ(status, Status::Failed);
    EXPECT_EQ(err.code, engine::code::kRequiredMissing) << describe(err);
    EXPECT_NE(describe(err).find("Field 'ID' must have a value"), std::string::npos) << describe(err);
  };
  refusedForId(people->insert({V(), V::text("Béla")}, written, err));
  refusedForId(people->update(anna, {V(), V::text("Anna")}, written, err));

  ASSERT_EQ(db().begin(err), Status::Ok) << describe(err);
  std::unique_ptr<engine::BulkInsert> bulk;
  ASSERT_EQ(db().administration()->startBulkInsert(*people, {1}, bulk, err), Status::Ok) << describe(err);
  Status status = bulk->add({V(), V::text("Cecil")}, err);
  if (status == Status::Ok) status = bulk->finish(err);
  refusedForId(status);
  ASSERT_EQ(db().rollback(err), Status::Ok) << describe(err);
  EXPECT_EQ(directOrder("PEOPLE", "NEV", "ID"), std::vector<std::string>{"Anna"});
}

// Bytes that are not UTF-8, or a NUL that one driver would store and the
// other would cut the text at, never reach the database, whichever way they
// come: a written value, a search key, a prefix search or a filter.
TEST_P(Writes, TextThatIsNotUtf8OrHoldsANulIsRefusedEverywhere) {
  index({"W_NEV", "W", {"NEV"}});
  auto table = open("W");
  ASSERT_EQ(table->indexes()[1].name, "W_NEV");
  const char* notUtf8 = "is not valid UTF-8";
  const char* nul = "contains a NUL character";
  struct Case {
    const char* what;
    std::string text;
    const char* fault;
    int byte;  // the first bad byte, from 1
  };
  const std::vector<Case> cases = {
      {"Latin-1",
       "Kov\xe1"
       "cs \xd5rs",
       notUtf8, 4},
      {"NUL inside", std::string("ab\0cd", 5), nul, 3},
      {"overlong slash", "a\xc0\xaf", notUtf8, 2},
      {"surrogate half", "\xed\xa0\x80", notUtf8, 1},
      {"cut sequence", "Kov\xc3", notUtf8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Row written, found;
    engine::Error err;
    auto refused = [&](Status st, const std::string& subject, int offset = 0) {
      EXPECT_EQ(st, Status::Failed);
      EXPECT_EQ(err.code, engine::code::kBadArgument) << describe(err);
      ASSERT_FALSE(err.texts.empty());
      EXPECT_EQ(err.texts[0], subject + " " + c.fault + " (byte " + std::to_string(c.byte + offset) + ").");
      err.clear();
    };
    refused(table->insert({V::integer(20), V::text(c.text), V()}, written, err), "The text for field 'NEV'");
    refused(table->update(row_, {V::integer(10), V::text(c.text), V::integer(1)}, written, err),
            "The text for field 'NEV'");
    ASSERT_EQ(table->setOrder(1, err), Status::Ok);
    refused(table->seekKey({V::text(c.text)}, found, err), "The search key");
    refused(table->seekPrefix(1, c.text, found, err), "The search text");
    const std::string filterStart = "NEV = '";
    refused(table->setFilter(filterStart + c.text + "'", false, err), "The filter text",
            static_cast<int>(filterStart.size()));
  }
  EXPECT_EQ(directOrder("W", "NEV", "ID"), (std::vector<std::string>{"Anna"}));

  // Accented letters, as the window sends them, pass.
  engine::Row written;
  engine::Error err;
  ASSERT_EQ(table->update(row_, {V::integer(10), V::text("Kovács Őrs"), V::integer(1)}, written, err), Status::Ok)
      << describe(err);
  EXPECT_EQ(directOrder("W", "NEV", "ID"), (std::vector<std::string>{"Kovács Őrs"}));
}

TEST_P(Writes, ReadOnlyFileOpensForReadingOnly) {
  conn_.reset();
  table_.reset();
  makeReadOnly();
  auto conn = connectAgain();
  ASSERT_TRUE(conn);
  std::unique_ptr<engine::Table> t;
  engine::Error err;
  EXPECT_EQ(conn->openTable("W", true, {}, t, err), Status::ReadOnly);
  EXPECT_EQ(err.code, engine::code::kReadOnly);
  ASSERT_EQ(conn->openTable("W", false, {}, t, err), Status::Ok) << describe(err);
  EXPECT_FALSE(t->writable());
  engine::Row row, written;
  ASSERT_EQ(t->first(row, err), Status::Ok) << describe(err);
  EXPECT_EQ(row.values[1], V::text("Anna"));
  EXPECT_EQ(t->insert({V::integer(12), V::text("C"), V()}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kReadOnly);
}

TEST_P(Writes, ProtectedTableNeedsOneOfItsPasswords) {
  engine::Error err;
  ASSERT_EQ(db().administration()->setTablePassword("w", "tit'ok", err), Status::Ok) << describe(err);
  const auto hashes = directOrder("_events_passwords", "hash", "table_name");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].find("tit'ok"), std::string::npos);
  EXPECT_TRUE(hashes[0].starts_with("$argon2")) << "a salted slow hash";

  std::unique_ptr<engine::Table> t;
  EXPECT_EQ(db().openTable("W", true, {}, t, err), Status::PasswordRequired);
  EXPECT_EQ(err.code, engine::code::kPasswordRequired);
  EXPECT_EQ(db().openTable("W", true, {"titok"}, t, err), Status::PasswordRequired);
  EXPECT_EQ(db().openTable("W", true, {"x", "tit'ok"}, t, err), Status::Ok) << describe(err);

  ASSERT_EQ(db().administration()->setTablePassword("W", "", err), Status::Ok);
  EXPECT_EQ(db().openTable("W", true, {}, t, err), Status::Ok);
}

// A table dropped and made again under its name is a new table: the dropped
// one's password does not carry over, also when the connection read no
// table between setting the password and dropping the table.
TEST_P(Writes, ATableMadeAgainUnderItsNameHasNoPassword) {
  engine::Error err;
  table_.reset();
  ASSERT_EQ(db().administration()->setTablePassword("W", "titok", err), Status::Ok) << describe(err);
  ASSERT_EQ(db().administration()->dropTable("W", err), Status::Ok) << describe(err);
  EXPECT_TRUE(directOrder("_events_passwords", "hash", "table_name").empty());
  create({"W", {field("ID", FieldType::Int32)}, {"ID"}});
  std::unique_ptr<engine::Table> t;
  EXPECT_EQ(db().openTable("W", true, {}, t, err), Status::Ok) << describe(err);
  EXPECT_EQ(connectAgain()->openTable("W", true, {}, t, err), Status::Ok) << describe(err);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Writes, ::testing::ValuesIn(testsupport::driversUnderTest()));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ReadOnlyRowWrites, ::testing::Values("postgresql"));

}  // namespace
