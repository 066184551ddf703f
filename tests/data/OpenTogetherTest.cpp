// Opening cursors together (the window's cursors at start-up): each ends as
// Open would leave it, a failure leaves the cursors before it open and the
// ones after it closed, and a cursor handed to an OpeningTogether waits at
// its Loaded() for the Open().
#include <sqlite3.h>

#include "DataFixture.h"

#include "data/cursor/OpeningTogether.h"

namespace datatest {
namespace {

using OpenTogetherTest = DataFixture;

struct Seen {
  bool active, bof, eof, empty, canModify;
  std::int64_t razon;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{active " << s.active << ", bof " << s.bof << ", eof " << s.eof << ", empty " << s.empty << ", canModify "
      << s.canModify << ", razon " << s.razon << "}";
}
Seen SeenOf(const data::TTable& t) { return {t.Active(), t.Bof(), t.Eof(), t.IsEmpty(), t.CanModify(), Razon(t)}; }

TEST_F(OpenTogetherTest, EachCursorEndsAsOpeningItAloneLeavesIt) {
  MakeParticipants({3, 1, 2});
  CreateTable({"EMPTY", {{"RAZON", engine::FieldType::Int32, 0, 0, 0, true, false}}, {"RAZON"}});
  struct Case {
    const char* table;
    const char* order;
    const char* filter;
  };
  const Case cases[] = {{"TRESZTVEVO", "RAZON", ""}, {"TRESZTVEVO", "", "RAZON > 1"}, {"EMPTY", "RAZON", ""}};
  std::vector<std::unique_ptr<data::TTable>> alone, together;
  for (const Case& c : cases) {
    for (auto* list : {&alone, &together}) {
      list->push_back(MakeCursor("T" + std::to_string(list->size()), c.table, c.order));
      list->back()->Filter = c.filter;
      list->back()->Filtered = *c.filter != '\0';
    }
  }
  // A control on the middle one hears of its record.
  data::TDataSource source("DataSource1");
  source.SetDataSet(together[1].get());
  TestControl control("Edit1");
  control.Link("RAZON", source);

  for (auto& t : alone) t->Open();
  data::TTable::OpenTogether({together[0].get(), together[1].get(), together[2].get()});
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(cases[i].table);
    EXPECT_EQ(SeenOf(*together[i]), SeenOf(*alone[i]));
  }
  EXPECT_EQ(Razon(*together[1]), 2);
  EXPECT_TRUE(together[2]->IsEmpty());
  ASSERT_FALSE(control.notices.empty());
  EXPECT_EQ(control.notices.back(), "record browse bof 2");
  // They work as cursors opened alone do.
  together[0]->Next();
  EXPECT_EQ(Razon(*together[0]), 2);
}

TEST_F(OpenTogetherTest, AFailureLeavesTheCursorsBeforeItOpenAndTheOnesAfterItClosed) {
  MakeParticipants({1, 2});
  auto before = MakeCursor("Before", "TRESZTVEVO", "RAZON");
  auto missing = MakeCursor("Missing", "NOSUCH", "");
  auto after = MakeCursor("After", "TRESZTVEVO", "RAZON");
  auto badFilter = MakeCursor("BadFilter", "TRESZTVEVO", "RAZON");
  badFilter->Filter = "NOSUCHFIELD = 1";
  badFilter->Filtered = true;
  for (auto* failing : {missing.get(), badFilter.get()}) {
    SCOPED_TRACE(failing->Name);
    const std::string alone = FailureOf([&] { failing->Open(); });
    ASSERT_NE(alone, "none");
    EXPECT_EQ(FailureOf([&] { data::TTable::OpenTogether({before.get(), failing, after.get()}); }), alone);
    EXPECT_TRUE(before->Active());
    EXPECT_EQ(Razon(*before), 1);
    EXPECT_FALSE(failing->Active());
    EXPECT_FALSE(after->Active());
    before->Close();
  }
}

// A table whose catalog reads but whose records do not (its storage points
// at its index's pages): it opens, and its first record fails. Together or
// alone, that cursor ends closed, with those after it.
TEST_F(OpenTogetherTest, AFirstRecordThatCannotBeReadLeavesItsCursorClosed) {
  MakeParticipants({1, 2});
  CreateTable({"BROKEN",
               {{"RAZON", engine::FieldType::Int32, 0, 0, 0, true, false},
                {"NEV", engine::FieldType::VarChar, 20, 0, 0, false, false}},
               {"RAZON"}});
  InsertRows("BROKEN", {{I(1), T("egy")}});
  CreateIndex("BROKEN", {"NEV"});
  CloseAdmin();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = (SELECT rootpage "
                         "FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BROKEN' AND sql IS NOT NULL) "
                         "WHERE type = 'table' AND name = 'BROKEN'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(raw);
  sqlite3_close(raw);

  auto before = MakeCursor("Before", "TRESZTVEVO", "RAZON");
  auto broken = MakeCursor("Broken", "BROKEN", "RAZON");
  auto after = MakeCursor("After", "TRESZTVEVO", "RAZON");
  const std::string alone = FailureOf([&] { broken->Open(); });
  ASSERT_EQ(alone.rfind("EDBEngineError: ", 0), 0u) << alone;
  ASSERT_FALSE(broken->Active());
  EXPECT_EQ(FailureOf([&] { data::TTable::OpenTogether({before.get(), broken.get(), after.get()}); }), alone);
  EXPECT_TRUE(before->Active());
  EXPECT_EQ(Razon(*before), 1);
  EXPECT_FALSE(broken->Active());
  EXPECT_FALSE(after->Active());
  EXPECT_EQ(FailureOf([&] { broken->First(); }),
            "EDatabaseError: Broken: Cannot perform this operation on a closed dataset");
}

TEST_F(OpenTogetherTest, HandedOverCursorsWaitForOpenWhileTheirOpeningTogetherLives) {
  MakeParticipants({1});
  auto first = MakeCursor("First", "TRESZTVEVO", "RAZON");
  auto second = MakeCursor("Second", "TRESZTVEVO", "RAZON");
  auto closed = MakeCursor("Closed", "TRESZTVEVO", "RAZON");
  auto alone = MakeCursor("Alone", "TRESZTVEVO", "RAZON");
  auto dropped = MakeCursor("Dropped", "TRESZTVEVO", "RAZON");
  for (auto* t : {first.get(), second.get(), alone.get(), dropped.get()}) t->SetActive(true);
  {
    data::OpeningTogether together({first.get(), closed.get(), second.get()});
    first->Loaded();
    closed->Loaded();
    second->Loaded();
    alone->Loaded();  // not handed over: opens at once
    EXPECT_TRUE(alone->Active());
    EXPECT_FALSE(first->Active());
    together.Open();
    EXPECT_TRUE(first->Active());
    EXPECT_TRUE(second->Active());
    EXPECT_FALSE(closed->Active()) << "stored inactive";
  }
  {
    data::OpeningTogether abandoned({dropped.get()});  // never opened: what it held stays closed
    dropped->Loaded();
  }
  EXPECT_FALSE(dropped->Active());
  dropped->Loaded();  // no longer held: opens at once
  EXPECT_TRUE(dropped->Active());
}

}  // namespace
}  // namespace datatest
