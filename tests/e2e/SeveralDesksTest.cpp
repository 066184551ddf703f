// Two desks on one database: the window (desk A) and another program (desk
// B, an engine client of its own). What B commits shows at A by itself, in
// the panes and in the lookup boxes; A's own edits are never touched; a
// record B deletes moves A on. On SQLite and on the PostgreSQL test server.
#include <QTest>

#include <chrono>
#include <thread>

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
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(options));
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

// Many participants, walked in the participant pane. On a server the
// records beyond the one a step asks for come with it: the steps among them
// wait for nothing, the one past them for one round trip, and the event loop
// reads on ahead of the steps meanwhile. Another desk's change of a record
// among them, and the program's own write, drop them, so a step shows the
// record as stored. SQLite reads nothing ahead and shows the same records.
class ReadAheadStory : public SeveralDesks {
 protected:
  void SetUp() override {
    SeveralDesks::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    options_ = Database().Options();
    options_.roundTrips = trips_;
    data::Session::Instance().SetEngineFactory(data::EngineLibrary(data::DefaultEngineLibraryPath(), options_));
    AtDeskB("TRESZTVEVO", [&](engine::Table& t) {
      engine::Error err;
      engine::Row written;
      for (int razon = 101; razon <= 200; ++razon) {
        std::vector<V> values = t.blankValues();
        values[0] = V::integer(razon);
        values[1] = V::text("Vendég " + std::to_string(razon));
        ASSERT_EQ(t.insert(values, written, err), Status::Ok);
      }
      engine::Row row;
      for (Status st = t.first(row, err); st == Status::Ok; st = t.next(row, row, err))
        order_.push_back(QString::number(row.values[0].asInteger()));
    });
  }
  // The round trips of one press of a navigator button.
  std::uint64_t PressCounted(int button) {
    const std::uint64_t before = *trips_;
    Press("DBNavigator1", button);
    return *trips_ - before;
  }
  QString Shown() { return Get<ui::TDBEdit>("DBEdit1").text(); }
  bool Server() const { return GetParam() == "postgresql"; }

  std::shared_ptr<engine::RoundTripCounter> trips_ = std::make_shared<engine::RoundTripCounter>(0);
  engine::EngineOptions options_;
  std::vector<QString> order_;  // RAZON order, as desk B reads it
};

TEST_P(ReadAheadStory, StepsWaitOnlyPastTheRecordsReadAheadAndShowWhatIsStored) {
  OpenWindow();
  ASSERT_GT(order_.size(), 100u);
  // Without the event loop in between: the first step reads 32 beyond.
  std::size_t at = 0;
  for (int step = 1; step <= 34; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::uint64_t waited = PressCounted(Nav::nbNext);
    EXPECT_EQ(waited, Server() && (step == 1 || step == 34) ? 1u : 0u);
    EXPECT_EQ(Shown(), order_[++at]);
  }
  // With it, reading on ahead of the steps: no step waits.
  for (int step = 1; step <= 40; ++step) {
    EXPECT_EQ(PressCounted(Nav::nbNext), 0u) << "step " << step;
    EXPECT_EQ(Shown(), order_[++at]);
    QTest::qWait(5);
  }

  // Desk B renames the record two steps on: the step to it shows the name.
  const long long twoOn = order_[at + 2].toLongLong();
  ASSERT_EQ(RenameAtDeskB(static_cast<int>(twoOn), "Kovács Béla"), Status::Ok);
  QTest::qWait(300);  // the notice arrives
  EXPECT_EQ(PressCounted(Nav::nbNext), Server() ? 1u : 0u) << "what was read ahead is dropped";
  PressCounted(Nav::nbNext);
  at += 2;
  EXPECT_EQ(Shown(), order_[at]);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), QString::fromUtf8("Kovács Béla"));
  // ... and its rename of the shown record shows by itself.
  ASSERT_EQ(RenameAtDeskB(static_cast<int>(twoOn), "Kiss Anna"), Status::Ok);
  EXPECT_TRUE(Shows([&] { return Get<ui::TDBEdit>("DBEdit2").text() == QString::fromUtf8("Kiss Anna"); }));

  // The program's own write drops them: the step after it reads again.
  PressCounted(Nav::nbPrior);
  ASSERT_NO_FATAL_FAILURE(TypeIntoName());
  Press("DBNavigator1", Nav::nbPost);
  ASSERT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(PressCounted(Nav::nbNext), Server() ? 1u : 0u);
  EXPECT_EQ(Shown(), order_[at]);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), QString::fromStdString(*Stored().Name(twoOn)));

  // Last and First: each end read once, with the records next to it.
  EXPECT_EQ(PressCounted(Nav::nbLast), Server() ? 1u : 0u);
  EXPECT_EQ(Shown(), order_.back());
  EXPECT_EQ(PressCounted(Nav::nbNext), 0u);
  EXPECT_TRUE(Table("Table1").Eof());
  for (int step = 1; step <= 5; ++step) EXPECT_EQ(PressCounted(Nav::nbPrior), 0u);
  EXPECT_EQ(PressCounted(Nav::nbLast), 0u) << "the end is among the records read";
  EXPECT_EQ(Shown(), order_.back());
  // At the end already (the navigator's button is off there, a call is not).
  const std::uint64_t beforeLast = *trips_;
  Table("Table1").Last();
  EXPECT_EQ(*trips_, beforeLast);
  EXPECT_EQ(Shown(), order_.back());
  EXPECT_TRUE(Table("Table1").Eof());
  EXPECT_FALSE(Table("Table1").Bof());
  EXPECT_EQ(PressCounted(Nav::nbFirst), Server() ? 1u : 0u);
  EXPECT_EQ(Shown(), order_.front());
  EXPECT_TRUE(Table("Table1").Bof());
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// However far the steps go, a bounded number of records stays behind:
// twice the reach, the 65th step back waits again.
// However far the steps go, a bounded number of records stays behind:
// twice the reach, the 65th step back waits again.
TEST_P(ReadAheadStory, TheRecordsKeptBehindAreBounded) {
  OpenWindow();
  int at = 0;
  for (int walk : {100, 101}) {
    SCOPED_TRACE("a walk of " + std::to_string(walk));
    Press("DBNavigator1", Nav::nbFirst);
    for (at = 0; at < walk; ++at) {
      Press("DBNavigator1", Nav::nbNext);
      QTest::qWait(2);
    }
    ASSERT_EQ(Shown(), order_[static_cast<std::size_t>(at)]);
    std::vector<std::uint64_t> waits;
    for (int step = 1; step <= 65; ++step) waits.push_back(PressCounted(Nav::nbPrior));
    std::vector<std::uint64_t> expected(65, 0);
    if (Server()) expected.back() = 1;
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(Shown(), order_[static_cast<std::size_t>(at - 65)]);
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// A read that reaches the table's last record knows it: a Next from there
// asks nothing. The participants are made a multiple of 33, so that the
// last read of a walk from the first brings exactly 32 records.
TEST_P(ReadAheadStory, AReadThatReachesTheEndKnowsIt) {
  const std::size_t reads = order_.size() / 33 + 1;
  AtDeskB("TRESZTVEVO", [&](engine::Table& t) {
    engine::Error err;
    engine::Row written;
    for (std::size_t razon = 201; order_.size() < 33 * reads; ++razon) {
      std::vector<V> values = t.blankValues();
      values[0] = V::integer(static_cast<std::int64_t>(razon));
      values[1] = V::text("Vendég " + std::to_string(razon));
      ASSERT_EQ(t.insert(values, written, err), Status::Ok);
      order_.push_back(QString::number(razon));
    }
  });
  OpenWindow();
  const std::uint64_t before = *trips_;
  int steps = 0;
  while (!Table("Table1").Eof() && steps < 1000) {
    Press("DBNavigator1", Nav::nbNext);
    ++steps;
  }
  Table("Table1").Next();  // at the end: the navigator's button is off
  EXPECT_EQ(Shown(), order_.back());
  EXPECT_EQ(*trips_ - before, Server() ? reads : 0u);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// A search in the open list moves the list cursor away from what End read
// ahead: End then goes to the last presenter again.
TEST_P(ReadAheadStory, ASearchInTheOpenListDropsWhatEndReadAhead) {
  OpenWindow();
  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  presenter.setFocus(Qt::TabFocusReason);
  QTest::mouseClick(&presenter, Qt::LeftButton, {}, presenter.rect().center());
  ASSERT_TRUE(presenter.ListVisible());
  // The last presenter with the rows the list shows, in one round trip.
  const std::uint64_t beforeEnd = *trips_;
  QTest::keyClick(&presenter, Qt::Key_End);
  EXPECT_EQ(*trips_ - beforeEnd, Server() ? 1u : 0u);
  const QString last = presenter.List().RowText(presenter.List().HighlightedRow());
  QTest::keyClick(&presenter, Qt::Key_Home);
  const QString first = presenter.List().RowText(presenter.List().HighlightedRow());
  ASSERT_NE(first, last);
  QTest::keyClick(&presenter, Qt::Key_End);
  Type(presenter, first.left(1));
  ASSERT_EQ(presenter.List().RowText(presenter.List().HighlightedRow()), first);
  QTest::keyClick(&presenter, Qt::Key_End);
  EXPECT_EQ(presenter.List().RowText(presenter.List().HighlightedRow()), last);
  QTest::keyClick(&presenter, Qt::Key_Escape);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// End and Home in the open participant list show the last and the first
// participants, as many as the list has rows, from what the move to that
// end read with it.
TEST_P(ReadAheadStory, EndAndHomeInTheOpenListShowTheirRowsFromTheRecordsReadWithTheEnd) {
  OpenWindow();
  auto& box = Participant();
  box.setFocus(Qt::TabFocusReason);
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
  ASSERT_TRUE(box.ListVisible());
  ui::LookupList& list = box.List();
  auto nameAt = [&](std::size_t at) { return QString::fromStdString(*Stored().Name(order_[at].toLongLong())); };
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
    SCOPED_TRACE(key == Qt::Key_End ? "End" : "Home");
    QTest::keyClick(&box, key);
    ASSERT_EQ(list.FilledRows(), list.RowCount());
    const auto rows = static_cast<std::size_t>(list.FilledRows());
    const std::size_t first = key == Qt::Key_End ? order_.size() - rows : 0;
    for (std::size_t row = 0; row < rows; ++row)
      EXPECT_EQ(list.RowText(static_cast<int>(row)), nameAt(first + row)) << "row " << row;
    EXPECT_EQ(list.HighlightedRow(), key == Qt::Key_End ? static_cast<int>(rows) - 1 : 0);
  }
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The attendance rows read ahead bring their participants' names as the
// participant list gave them: a list opened again under a filter drops them.
TEST_P(ReadAheadStory, AListOpenedAgainDropsTheRecordsReadAheadWithItsRows) {
  OpenWindow();
  const std::vector<Pair> attendance = Stored().Attendance();
  ASSERT_GT(attendance.size(), 4u);
  ASSERT_NE(attendance[3].first, attendance[2].first) << "the demo's fourth row is another participant's";
  Press("DBNavigator3", Nav::nbNext);
  data::TTable& list = Table("THallgatReszt");
  list.Close();
  list.Filter = "RAZON <> " + std::to_string(attendance[3].first);
  list.Filtered = true;
  list.Open();
  Press("DBNavigator3", Nav::nbNext);
  Press("DBNavigator3", Nav::nbNext);
  EXPECT_EQ(Participant().Text(), QString()) << "that participant is no longer listed";
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// A notice that arrived while the event loop did not run is shown before a
// step from the records read ahead: the step sends nothing it could come with.
TEST_P(ReadAheadStory, ANoticeWaitingIsShownBeforeAStepAmongTheRecordsReadAhead) {
  OpenWindow();
  Press("DBNavigator1", Nav::nbNext);
  ASSERT_EQ(RenameAtDeskB(order_[2].toInt(), "Kovács Béla"), Status::Ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // on the socket, not yet taken
  EXPECT_EQ(PressCounted(Nav::nbNext), Server() ? 1u : 0u);
  EXPECT_EQ(Shown(), order_[2]);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), QString::fromUtf8("Kovács Béla"));
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The attendance rows read ahead bring their participants' names: a rename
// at desk B drops them as a change of the attendance would.
TEST_P(ReadAheadStory, ARenameOfAListRowDropsTheRecordsReadAheadWithIt) {
  OpenWindow();
  const std::vector<Pair> attendance = Stored().Attendance();
  ASSERT_GT(attendance.size(), 4u);
  ASSERT_NE(attendance[3].first, attendance[1].first) << "the demo's fourth row is another participant's";
  Press("DBNavigator3", Nav::nbNext);
  ASSERT_EQ(RenameAtDeskB(static_cast<int>(attendance[3].first), "Kovács Béla"), Status::Ok);
  QTest::qWait(300);
  Press("DBNavigator3", Nav::nbNext);
  Press("DBNavigator3", Nav::nbNext);
  EXPECT_EQ(Participant().Text(), QString::fromUtf8("Kovács Béla"));
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The program's own write through one cursor drops what another read ahead
// on the same table: its step to the record shows it as stored.
TEST_P(ReadAheadStory, AWriteThroughOneCursorDropsWhatAnotherReadAhead) {
  OpenWindow();
  data::TTable other("Other");
  other.DatabaseName = "ABI";
  other.TableName = "TRESZTVEVO";
  other.IndexFieldNames = "RAZON";
  other.Open();
  other.Next();
  Press("DBNavigator1", Nav::nbNext);
  Press("DBNavigator1", Nav::nbNext);
  ASSERT_EQ(Shown(), order_[2]);
  ASSERT_NO_FATAL_FAILURE(TypeIntoName());
  Press("DBNavigator1", Nav::nbPost);
  // The rows a list would show, and the step, both as stored.
  int current = -1;
  const auto rows = other.Window(0, 2, current);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], V::text(*Stored().Name(order_[2].toLongLong())));
  other.Next();
  EXPECT_EQ(other.FieldByName("RAZON").DisplayText(), order_[2].toStdString());
  EXPECT_EQ(other.FieldByName("NEV").DisplayText(), *Stored().Name(order_[2].toLongLong()));
  EXPECT_TRUE(failures.empty()) << failures.front();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReadAheadStory, ::testing::ValuesIn(testsupport::driversUnderTest()));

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
