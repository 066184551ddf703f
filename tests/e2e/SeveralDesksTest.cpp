// Two desks on one database: the window (desk A) and another program (desk
// B, an engine client of its own). What B commits shows at A by itself, in
// the panes and in the lookup boxes; A's own edits are never touched; a
// record B deletes moves A on. On SQLite and on the PostgreSQL test server.
#include <QTest>

#include "Drivers.h"
#include "UserStory.h"
#include "data/session/Session.h"

namespace {

using namespace e2e;
using engine::Status;
using V = engine::Value;

class SeveralDesks : public UserStory {
 protected:
  // Desk B: its own engine and connection, working on one table.
  void AtDeskB(const std::string& table, const std::function<void(engine::Table&)>& work) {
    Database().WithConnection([&](engine::Connection& connection) {
      std::unique_ptr<engine::Table> t;
      engine::Error err;
      ASSERT_EQ(connection.openTable(table, true, {}, t, err), Status::Ok);
      ASSERT_EQ(t->setOrder(0, err), Status::Ok);
      work(*t);
    });
  }
  // The participant with this RAZON, renamed and posted at desk B; the
  // status of B's write lock, which it takes first as the program would.
  Status RenameAtDeskB(int razon, const std::string& name) {
    Status locked = Status::Failed;
    AtDeskB("TRESZTVEVO", [&](engine::Table& t) {
      engine::Error err;
      engine::Row row, written;
      ASSERT_EQ(t.seekKey({V::integer(razon)}, row, err), Status::Ok);
      locked = t.lock(row, err);
      if (locked != Status::Ok) return;
      std::vector<V> values = row.values;
      values[1] = V::text(name);
      ASSERT_EQ(t.update(row, values, written, err), Status::Ok);
      ASSERT_EQ(t.unlock(row, err), Status::Ok);
    });
    return locked;
  }
  // Lets the event loop run until `shown` holds (at most 5 s).
  static bool Shows(const std::function<bool()>& shown) { return QTest::qWaitFor(shown, 5000); }
};

TEST_P(SeveralDesks, ANameBPostsShowsAtAWithoutAKeyInThePaneAndTheLookupBoxes) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  ASSERT_EQ(name.text(), kFirstName);
  ASSERT_EQ(RenameAtDeskB(1, "Kovács Béla"), Status::Ok);
  EXPECT_TRUE(Shows([&] { return name.text() == QString::fromUtf8("Kovács Béla"); })) << name.text().toStdString();
  EXPECT_TRUE(Shows([&] { return presenter.Text() == QString::fromUtf8("Kovács Béla"); }));
  EXPECT_TRUE(Shows([&] { return Participant().Text() == QString::fromUtf8("Kovács Béla"); }));
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse) << "nothing was posted or edited";
  EXPECT_TRUE(failures.empty());
}

TEST_P(SeveralDesks, WhileATypesBWaitsForTheLockAndAKeepsItsText) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  ASSERT_NO_FATAL_FAILURE(TypeIntoName());
  EXPECT_EQ(RenameAtDeskB(1, "Kovács Béla"), Status::Failed) << "A holds the record";
  // B changes another participant meanwhile: A's edit is not touched.
  ASSERT_EQ(RenameAtDeskB(2, "Szabó Anna"), Status::Ok);
  QTest::qWait(600);
  EXPECT_EQ(name.text(), kFirstName + "x");
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);

  Press("DBNavigator1", Nav::nbPost);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
  EXPECT_EQ(RenameAtDeskB(1, "Kovács Béla"), Status::Ok) << "free after A's Post";
  EXPECT_TRUE(Shows([&] { return name.text() == QString::fromUtf8("Kovács Béla"); }));
  EXPECT_TRUE(failures.empty());
}

// A tool that writes without taking the record's lock changes the very
// record A edits: A's typed values stay, and A's Post meets the change.
TEST_P(SeveralDesks, AnEditIsNeverTouchedEvenByAWriteWithoutALock) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  ASSERT_NO_FATAL_FAILURE(TypeIntoName());
  AtDeskB("TRESZTVEVO", [&](engine::Table& t) {
    engine::Error err;
    engine::Row row, written;
    ASSERT_EQ(t.seekKey({V::integer(1)}, row, err), Status::Ok);
    std::vector<V> values = row.values;
    values[1] = V::text("Kovács Béla");
    ASSERT_EQ(t.update(row, values, written, err), Status::Ok);
  });
  QTest::qWait(700);
  EXPECT_EQ(name.text(), kFirstName + "x");
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  Press("DBNavigator1", Nav::nbPost);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("Record was changed by another user.", 0), 0u) << failures[0];
  EXPECT_EQ(name.text(), kFirstName + "x");
}

TEST_P(SeveralDesks, ARecordDeletedAtBMovesAOnAsADeleteWould) {
  OpenWindow();
  ASSERT_EQ(Get<ui::TDBEdit>("DBEdit1").text(), "1");
  AtDeskB("TRESZTVEVO", [&](engine::Table& t) {
    engine::Error err;
    engine::Row row;
    ASSERT_EQ(t.seekKey({V::integer(1)}, row, err), Status::Ok);
    ASSERT_EQ(t.remove(row, err), Status::Ok);
  });
  EXPECT_TRUE(Shows([&] { return Get<ui::TDBEdit>("DBEdit1").text() == "2"; }));
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), QString::fromUtf8("Szőke Éva"));
  EXPECT_TRUE(failures.empty());
}

// A's own rename follows the cursor rules: the presenter box keeps the old
// name until it looks the value up again.
TEST_P(SeveralDesks, TheProgramsOwnChangeIsNoNotice) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  QTest::keyClick(&name, Qt::Key_End);
  QTest::keyClick(&name, Qt::Key_X);
  Press("DBNavigator1", Nav::nbPost);
  ASSERT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
  QTest::qWait(800);
  EXPECT_EQ(Get<ui::TDBLookupComboBox>("DBLookupComboBox1").Text(), kFirstName);
  EXPECT_EQ(Participant().Text(), kFirstName);
  EXPECT_TRUE(failures.empty());
}

// The refusal of an edit names who holds the record and since when.
TEST_P(SeveralDesks, ALockedRecordSaysWhoHoldsIt) {
  OpenWindow();
  LockAsOtherUser("TRESZTVEVO", {V::integer(1)});
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  QTest::keyClick(&name, Qt::Key_X);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("Record locked by another user.", 0), 0u) << failures[0];
  const std::string user = GetParam() == "postgresql" ? std::getenv("EVENTS_TEST_PG_USER") : "";
  EXPECT_NE(failures[0].find("Held by " + user), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find(" since "), std::string::npos) << failures[0];
  EXPECT_EQ(name.text(), kFirstName);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
}

// While the caret stands in a name that another user changes, it stays
// where it was; the open presenter list shows the new name on its row and
// stays open with its highlight.
TEST_P(SeveralDesks, CaretAndTheOpenListStayWhileTheirRowsChange) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  name.setCursorPosition(3);
  ASSERT_EQ(RenameAtDeskB(1, "Kovács Béla"), Status::Ok);
  ASSERT_TRUE(Shows([&] { return name.text() == QString::fromUtf8("Kovács Béla"); }));
  EXPECT_TRUE(name.hasFocus());
  EXPECT_EQ(name.cursorPosition(), 3);

  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  presenter.setFocus(Qt::TabFocusReason);
  presenter.DropDown();
  ASSERT_TRUE(presenter.ListVisible());
  const int highlighted = presenter.List().HighlightedRow();
  ASSERT_GE(highlighted, 0);
  ASSERT_EQ(presenter.List().RowText(highlighted), QString::fromUtf8("Kovács Béla"));
  ASSERT_EQ(RenameAtDeskB(1, "Kiss Anna"), Status::Ok);
  EXPECT_TRUE(Shows([&] { return presenter.List().RowText(highlighted) == QString::fromUtf8("Kiss Anna"); }));
  EXPECT_TRUE(presenter.ListVisible());
  EXPECT_EQ(presenter.List().HighlightedRow(), highlighted);
  EXPECT_EQ(presenter.Text(), QString::fromUtf8("Kiss Anna"));
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  presenter.CloseUp(false);
  EXPECT_TRUE(failures.empty());
}

// A change of a table that the window does not show: nothing changes, and
// on a server nothing is even read.
TEST_P(SeveralDesks, AChangeOfATableNotShownChangesNothing) {
  const auto trips = std::make_shared<engine::RoundTripCounter>(0);
  engine::EngineOptions options = Database().Options();
  options.roundTrips = trips;
  data::Session::Instance().SetEngineFactory(data::EngineLibrary(data::DefaultEngineLibraryPath(), options));
  Database().WithConnection([](engine::Connection& c) {
    engine::Error err;
    ASSERT_EQ(c.administration()->createTable(
                  {"NAPLO", {{"ID", engine::FieldType::Int32, 0, 0, 0, true, false}}, {"ID"}}, err),
              Status::Ok);
  });
  OpenWindow();
  Press("DBNavigator1", Nav::nbNext);  // not at either end, so the flags show any change
  const QString shown = Get<ui::TDBEdit>("DBEdit2").text();
  const bool bof = Table("Table1").Bof(), eof = Table("Table1").Eof();
  QTest::qWait(300);
  const std::uint64_t before = *trips;
  AtDeskB("NAPLO", [](engine::Table& t) {
    engine::Error err;
    engine::Row written;
    ASSERT_EQ(t.insert({V::integer(1)}, written, err), Status::Ok);
  });
  QTest::qWait(800);
  EXPECT_EQ(*trips, before) << "nothing read for it";
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), shown);
  EXPECT_EQ(Table("Table1").Bof(), bof);
  EXPECT_EQ(Table("Table1").Eof(), eof);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SeveralDesks, ::testing::ValuesIn(testsupport::driversUnderTest()));

// After the server ended A's session (a restart), A listens again: B's
// change still shows.
using SeveralDesksOnAServer = SeveralDesks;

TEST_P(SeveralDesksOnAServer, AfterTheServerEndedTheSessionNoticesArriveAgain) {
  OpenWindow();
  std::string error;
  ASSERT_TRUE(pgtest::PgServer::fromEnvironment().endSessions(Database().PostgresName(), error)) << error;
  QTest::qWait(300);
  ASSERT_EQ(RenameAtDeskB(1, "Kovács Béla"), Status::Ok);
  EXPECT_TRUE(Shows([&] { return Get<ui::TDBEdit>("DBEdit2").text() == QString::fromUtf8("Kovács Béla"); }));
  EXPECT_TRUE(failures.empty()) << failures.front();
}

INSTANTIATE_TEST_SUITE_P(Drivers, SeveralDesksOnAServer, ::testing::Values("postgresql"));

}  // namespace
