// The whole window on a fresh demo database, used as a user would: mouse
// clicks on the navigators and boxes, typed keys, and the delete question
// answered. Every story runs on SQLite and on the PostgreSQL test server;
// what was stored is read from the database itself, past the engine.
//
// Demo rows used here: participant 1 "Őry Gábor" presents presentation 1
// and attends 5, 10 and 15; the first attendance row is (1, 5). Participant
// 9 "Molnár Péter" attends nothing; participant 6 "Horváth Ildikó" attends
// presentation 1 "A magyar népzene öröksége".
#include <QClipboard>
#include <QGuiApplication>

#include "Drivers.h"
#include "TempAlias.h"
#include "UserStory.h"
#include "data/base/Errors.h"
#include "data/session/Session.h"

namespace {

using namespace e2e;

// On a server the window comes up after the login (the connection's own
// exchange: here the TLS request declined and three of SCRAM) and two more
// round trips: the catalogs of its three tables, then its six cursors'
// first records with the rows its lookup boxes show. Every pane and box
// shows its first record.
TEST_P(UserStory, TheWindowComesUpOnItsFirstRecordsInTwoRoundTripsAfterTheLogin) {
  // The program's engine counts its round trips here.
  const auto trips = std::make_shared<engine::RoundTripCounter>(0);
  engine::EngineOptions options = Database().Options();
  options.roundTrips = trips;
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(options));
  data::Session::Instance().Connect("ABI");
  const std::uint64_t connected = *trips;
  OpenWindow();
  const std::uint64_t shown = *trips;
  if (GetParam() == "postgresql") {
    EXPECT_EQ(shown - connected, 2u);
    EXPECT_LE(shown, 8u);
  } else {
    EXPECT_EQ(shown, 0u);
  }
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), kFirstName);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit5").text(), QString::fromUtf8("A magyar népzene öröksége"));
  EXPECT_EQ(Get<ui::TDBLookupComboBox>("DBLookupComboBox1").Text(), kFirstName);
  EXPECT_EQ(Participant().Text(), kFirstName);
  EXPECT_EQ(Presentation().Text(), kFirstRowTitle);
  EXPECT_TRUE(failures.empty());
}

// On a server each of these gestures waits one round trip: the first
// keystroke of an edit (the record read again and locked), a Post (the
// write, its check against other users' changes, the unlock and the
// re-read), and opening a lookup list (the current value found with the
// rows around it). The result is what the separate requests gave.
TEST_P(UserStory, AnEditStartAPostAndOpeningAListWaitOneRoundTripEach) {
  const auto trips = std::make_shared<engine::RoundTripCounter>(0);
  engine::EngineOptions options = Database().Options();
  options.roundTrips = trips;
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(options));
  OpenWindow();
  const std::uint64_t perGesture = GetParam() == "postgresql" ? 1u : 0u;
  auto counted = [&](const std::function<void()>& gesture) {
    const std::uint64_t before = *trips;
    gesture();
    return *trips - before;
  };

  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  QTest::keyClick(&name, Qt::Key_End);
  EXPECT_EQ(counted([&] { QTest::keyClick(&name, Qt::Key_X); }), perGesture);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  EXPECT_EQ(counted([&] { QTest::keyClick(&name, Qt::Key_Y); }), 0u);
  EXPECT_EQ(counted([&] { Press("DBNavigator1", Nav::nbPost); }), perGesture);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "xy");
  EXPECT_EQ(name.text(), kFirstName + "xy");

  // A new attendance row, posted: the insert and its re-read together.
  Press("DBNavigator3", Nav::nbInsert);
  ChooseByTyping(Participant(), "Mol");
  ChooseFromList(Presentation(), QString::fromUtf8("Régi magyar ételek"));
  EXPECT_EQ(counted([&] { Press("DBNavigator3", Nav::nbPost); }), perGesture);
  EXPECT_TRUE(Stored().HasAttendance(9, 6));
  EXPECT_EQ(Participant().Text(), QString::fromUtf8("Molnár Péter"));

  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  EXPECT_EQ(counted([&] { QTest::mouseClick(&presenter, Qt::LeftButton, {}, presenter.rect().center()); }), perGesture);
  ASSERT_TRUE(presenter.ListVisible());
  const int highlighted = presenter.List().HighlightedRow();
  ASSERT_GE(highlighted, 0);
  EXPECT_EQ(presenter.List().RowText(highlighted), kFirstName + "xy");
  QTest::keyClick(&presenter, Qt::Key_Escape);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_P(UserStory, TypicalEditStoresTheNameOnNextWhileTheLookupBoxesKeepTheOldName) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  ASSERT_EQ(name.text(), kFirstName);
  ASSERT_EQ(Participant().Text(), kFirstName);
  ASSERT_EQ(Get<ui::TDBLookupComboBox>("DBLookupComboBox1").Text(), kFirstName);

  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  QTest::keyClick(&name, Qt::Key_End);
  QTest::keyClick(&name, Qt::Key_X);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  EXPECT_TRUE(Get<Nav>("DBNavigator1").ButtonEnabled(Nav::nbPost));
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString());  // nothing stored while typing

  Press("DBNavigator1", Nav::nbNext);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit1").text(), "2");
  EXPECT_EQ(name.text(), QString::fromUtf8("Szőke Éva"));
  EXPECT_EQ(Participant().Text(), kFirstName);
  EXPECT_EQ(Get<ui::TDBLookupComboBox>("DBLookupComboBox1").Text(), kFirstName);
  EXPECT_TRUE(failures.empty());
}

// Presentation 3 is given by "Nagy Zsófia", the third of the presenters in
// RAZON order; "Horváth Ildikó" comes next.
TEST_P(UserStory, ThePresenterBoxShowsOpensAtAndStepsFromTheCurrentPresenter) {
  OpenWindow();
  Press("DBNavigator2", Nav::nbNext);
  Press("DBNavigator2", Nav::nbNext);
  ASSERT_EQ(Get<ui::TDBEdit>("DBEdit4").text(), "3");
  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  EXPECT_EQ(presenter.Text(), QString::fromUtf8("Nagy Zsófia"));

  QTest::mouseClick(&presenter, Qt::LeftButton, {}, presenter.rect().center());
  ASSERT_TRUE(presenter.ListVisible());
  const int highlighted = presenter.List().HighlightedRow();
  ASSERT_GE(highlighted, 0);
  EXPECT_EQ(presenter.List().RowText(highlighted), QString::fromUtf8("Nagy Zsófia"));
  QTest::keyClick(&presenter, Qt::Key_Escape);
  ASSERT_FALSE(presenter.ListVisible());
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);

  // Down in the closed box chooses the next presenter at once.
  QTest::keyClick(&presenter, Qt::Key_Down);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Edit);
  EXPECT_EQ(presenter.Text(), QString::fromUtf8("Horváth Ildikó"));
  Press("DBNavigator2", Nav::nbPost);
  EXPECT_EQ(Stored().Presenter(3), 6);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_P(UserStory, MakingAnAttendanceRowByChoosingANameAndATitle) {
  OpenWindow();
  const long long before = Stored().Count("THALLGAT");
  Press("DBNavigator3", Nav::nbInsert);
  ASSERT_EQ(Table("TableHallgat").State(), TDataSetState::Insert);
  EXPECT_EQ(Participant().Text(), "");
  EXPECT_EQ(Presentation().Text(), "");

  ChooseByTyping(Participant(), "Mol");
  EXPECT_EQ(Participant().Text(), QString::fromUtf8("Molnár Péter"));
  ChooseFromList(Presentation(), QString::fromUtf8("Régi magyar ételek"));
  EXPECT_EQ(Presentation().Text(), QString::fromUtf8("Régi magyar ételek"));
  EXPECT_EQ(Stored().Count("THALLGAT"), before);  // not stored before the post

  Press("DBNavigator3", Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Browse);
  EXPECT_TRUE(Stored().HasAttendance(9, 6));
  EXPECT_EQ(Stored().Count("THALLGAT"), before + 1);
}

TEST_P(UserStory, ChangingARowIsUndoneByCancelAndStoredByPost) {
  OpenWindow();
  ASSERT_EQ(Presentation().Text(), kFirstRowTitle);
  const long long before = Stored().Count("THALLGAT");

  // Down in the closed box changes the row at once; Cancel brings it back.
  Presentation().setFocus(Qt::TabFocusReason);
  QTest::keyClick(&Presentation(), Qt::Key_Down);
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Edit);
  EXPECT_EQ(Presentation().Text(), QString::fromUtf8("Régi magyar ételek"));
  Press("DBNavigator3", Nav::nbCancel);
  EXPECT_EQ(Presentation().Text(), kFirstRowTitle);
  EXPECT_EQ(Participant().Text(), kFirstName);

  ChooseFromList(Participant(), QString::fromUtf8("Kovács Ákos"));
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Edit);
  Press("DBNavigator3", Nav::nbPost);

  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_FALSE(Stored().HasAttendance(1, 5));
  EXPECT_TRUE(Stored().HasAttendance(3, 5));
  EXPECT_EQ(Stored().Count("THALLGAT"), before);
  EXPECT_EQ(Participant().Text(), QString::fromUtf8("Kovács Ákos"));
  EXPECT_EQ(Presentation().Text(), kFirstRowTitle);
}

TEST_P(UserStory, DeletingARowAsksFirstAndLeavesParticipantAndPresentation) {
  OpenWindow();
  const long long rows = Stored().Count("THALLGAT");
  AnswerNextBox("Cancel");
  Press("DBNavigator3", Nav::nbDelete);
  EXPECT_TRUE(Stored().HasAttendance(1, 5));

  AnswerNextBox("OK");
  Press("DBNavigator3", Nav::nbDelete);
  EXPECT_FALSE(Stored().HasAttendance(1, 5));
  EXPECT_EQ(Stored().Count("THALLGAT"), rows - 1);
  EXPECT_TRUE(Stored().Name(1).has_value());
  EXPECT_EQ(Stored().Count("TELOADAS"), 15);
  EXPECT_EQ(Participant().Text(), kFirstName);  // the next row, (1, 10)
  EXPECT_EQ(Presentation().Text(), QString::fromUtf8("Szőlő és bor a Tokaji-hegyalján"));
  EXPECT_TRUE(failures.empty());
}

// A refused row keeps its chosen values in insert state; a missing half
// sends the focus to the box bound to it.
TEST_P(UserStory, RefusedRowsKeepTheirValues) {
  const struct {
    const char* story;
    QString participant, presentation;  // typed beginnings; empty: not chosen
    std::string message;
    std::string focused;  // empty: the focus stays where it was
  } cases[] = {
      {"repeated pair", "Hor", "A m",
       "Key violation.\nTable 'THALLGAT' already holds a record with this key (RAZON, EAZON).", ""},
      {"no presentation", "Mol", "", "Field 'EAZON' must have a value", "DBLookupComboBox2"},
      {"no participant", "", "Cs", "Field 'RAZON' must have a value", "DBLookupComboBox3"},
  };
  OpenWindow();
  const auto before = Stored().Attendance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    failures.clear();
    Press("DBNavigator3", Nav::nbInsert);
    if (!c.participant.isEmpty()) ChooseByTyping(Participant(), c.participant);
    if (!c.presentation.isEmpty()) ChooseByTyping(Presentation(), c.presentation);
    const QString shownParticipant = Participant().Text(), shownPresentation = Presentation().Text();
    EXPECT_EQ(shownParticipant.isEmpty(), c.participant.isEmpty());
    EXPECT_EQ(shownPresentation.isEmpty(), c.presentation.isEmpty());

    Press("DBNavigator3", Nav::nbPost);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], c.message);
    if (!c.focused.empty()) {
      EXPECT_EQ(QApplication::focusWidget(), Control(c.focused));
    }
    EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Insert);
    EXPECT_EQ(Participant().Text(), shownParticipant);
    EXPECT_EQ(Presentation().Text(), shownPresentation);
    EXPECT_EQ(Stored().Attendance(), before);
    Press("DBNavigator3", Nav::nbCancel);
    EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Browse);
  }
}

TEST_P(UserStory, ChoosingInAnEmptyAttendanceTableStartsANewRow) {
  Stored().Execute("DELETE FROM \"THALLGAT\"");
  OpenWindow();
  EXPECT_EQ(Participant().Text(), "");
  ChooseFromList(Participant(), kFirstName);
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Insert);
  ChooseByTyping(Presentation(), "Fo");
  Press("DBNavigator3", Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Stored().Attendance(), (std::vector<Pair>{{1, 15}}));
}

TEST_P(UserStory, ADeletedParticipantLeavesAnEmptyBoxInItsAttendanceRows) {
  OpenWindow();
  AnswerNextBox("OK");
  Press("DBNavigator1", Nav::nbDelete);  // participant 1, the first in the pane
  ASSERT_FALSE(Stored().Name(1).has_value());
  EXPECT_TRUE(Stored().HasAttendance(1, 5));

  // Next and back again make the attendance pane look participant 1 up anew.
  Press("DBNavigator3", Nav::nbLast);
  Press("DBNavigator3", Nav::nbFirst);
  EXPECT_EQ(Participant().Text(), "");
  EXPECT_EQ(Presentation().Text(), kFirstRowTitle);
  EXPECT_TRUE(Stored().HasAttendance(1, 5));
  EXPECT_TRUE(failures.empty());
}

// The server ends the program's session (as a restart or a cut network
// would) while a name is being edited.
using ServerGoesAway = UserStory;

TEST_P(ServerGoesAway, PostStoresTheTypedNameInANewSession) {
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
  QTest::keyClick(&name, Qt::Key_End);
  QTest::keyClick(&name, Qt::Key_X);
  std::string error;
  ASSERT_TRUE(pgtest::PgServer::fromEnvironment().endSessions(Database().PostgresName(), error)) << error;

  // The edit's record lock went with the old session: the Post takes it
  // again in a new one and stores, without a box.
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
  Press("DBNavigator3", Nav::nbNext);  // the other panes go on in the new session
  EXPECT_EQ(Presentation().Text(), QString::fromUtf8("Szőlő és bor a Tokaji-hegyalján"));

  // A step only reads: after the next loss it goes on in a new session
  // without a box.
  ASSERT_TRUE(pgtest::PgServer::fromEnvironment().endSessions(Database().PostgresName(), error)) << error;
  Press("DBNavigator2", Nav::nbNext);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit4").text(), "2");
}

// A birth date shown, typed over and posted keeps its value, in a locale
// without dates of its own (C.UTF-8: ISO 8601), in Hungarian and in locales
// whose patterns were once misread (cs_CZ "%-d.%-m.%Y", nb_NO "%d. %b %Y",
// ja_JP "%Y年%m月%d日"). Participants 1 and 2 were born in 1975 and 1982.
TEST_P(UserStory, ABirthDateTypedOverAndPostedKeepsItsCenturyInEveryLocale) {
  const FormatSettingsRestored restore;
  const struct {
    const char* locale;
    QString shown1, shown2;
  } locales[] = {{"C.UTF-8", "1975-03-14", "1982-07-02"},
                 {"hu_HU.UTF-8", "1975. 03. 14.", "1982. 07. 02."},
                 {"cs_CZ.UTF-8", "14.03.1975", "02.07.1982"},
                 {"nb_NO.UTF-8", "14.03.1975", "02.07.1982"},
                 {"ja_JP.UTF-8", "1975/03/14", "1982/07/02"}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    const auto settings = data::FormatSettings::FromLocale(l.locale);
    ASSERT_TRUE(settings) << l.locale << " is missing; scripts/install-deps installs locales-all";
    data::FormatSettings::Current() = *settings;  // as the program takes them at start
    form_.reset();
    OpenWindow();
    auto& date = Get<ui::TDBEdit>("DBEdit3");
    const struct {
      long long razon;
      QString shown;
      std::string stored;
    } participants[] = {{1, l.shown1, "1975-03-14"}, {2, l.shown2, "1982-07-02"}};
    for (const auto& p : participants) {
      SCOPED_TRACE(p.razon);
      ASSERT_EQ(Get<ui::TDBEdit>("DBEdit1").text(), QString::number(p.razon));
      EXPECT_EQ(date.text(), p.shown);
      QTest::mouseClick(&date, Qt::LeftButton, {}, date.rect().center());
      QTest::keyClick(&date, Qt::Key_End);
      QTest::keyClick(&date, Qt::Key_5);
      QTest::keyClick(&date, Qt::Key_Backspace);
      EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
      EXPECT_EQ(date.text(), p.shown);

      Press("DBNavigator1", Nav::nbPost);
      EXPECT_TRUE(failures.empty()) << failures.front();
      EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
      EXPECT_EQ(Stored().BirthDate(p.razon), p.stored);
      EXPECT_EQ(date.text(), p.shown);
      Press("DBNavigator1", Nav::nbNext);
    }
  }
}

// A date pasted as the locale's other programs write it (glibc's %x, what
// `date +%x` prints) is stored, and then shown in the locale's own form.
TEST_P(UserStory, ADatePastedInTheLocalesSystemFormIsStored) {
  const FormatSettingsRestored restore;
  const struct {
    const char* locale;
    QString pasted, shown;  // 1980-02-29
  } locales[] = {{"cs_CZ.UTF-8", "29.2.1980", "29.02.1980"},
                 {"nb_NO.UTF-8", "29. feb. 1980", "29.02.1980"},
                 {"ja_JP.UTF-8", QString::fromUtf8("1980年02月29日"), "1980/02/29"},
                 {"hu_HU.UTF-8", "1980.02.29.", "1980. 02. 29."}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    const auto settings = data::FormatSettings::FromLocale(l.locale);
    ASSERT_TRUE(settings) << l.locale << " is missing; scripts/install-deps installs locales-all";
    data::FormatSettings::Current() = *settings;
    form_.reset();
    OpenWindow();
    auto& date = Get<ui::TDBEdit>("DBEdit3");
    QTest::mouseClick(&date, Qt::LeftButton, {}, date.rect().center());
    date.selectAll();
    QGuiApplication::clipboard()->setText(l.pasted);
    QTest::keyClick(&date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(date.text(), l.pasted);
    Press("DBNavigator1", Nav::nbPost);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(Stored().BirthDate(1), "1980-02-29");
    EXPECT_EQ(date.text(), l.shown);
    failures.clear();
  }
}

// The window behind pgbouncer (started by the test in front of the test
// server). In session mode it works as on the server itself, with the
// engine's settings in force although the database's DateStyle is German; in
// transaction mode, once another program resets the pool's one server
// connection, the next step says that the pooler does not keep the window's
// session and asks for session mode.
using BehindPgbouncer = UserStory;

TEST_P(BehindPgbouncer, SessionModeWorksAndTransactionModeIsRefusedNamingThePooler) {
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  const std::string database = Database().PostgresName();
  std::string error;
  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " SET DateStyle = 'German, DMY'", error)) << error;
  const FormatSettingsRestored restore;
  data::FormatSettings::Current() = *data::FormatSettings::FromLocale("C.UTF-8");
  auto openThrough = [&](const pgtest::Bouncer& bouncer, testsupport::ScopedAlias& alias) {
    alias.addAlias("ABI", bouncer.aliasParams(server, database));
    data::Session::Instance().SetEngineFactory(data::ProgramEngine(alias.options()));
    OpenWindow();
  };
  {
    pgtest::Bouncer bouncer("session");
    ASSERT_TRUE(bouncer.running()) << bouncer.error();
    testsupport::ScopedAlias alias("events-pooled");
    openThrough(bouncer, alias);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(Get<ui::TDBEdit>("DBEdit3").text(), "1975-03-14");
    auto& name = Get<ui::TDBEdit>("DBEdit2");
    QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
    QTest::keyClick(&name, Qt::Key_End);
    QTest::keyClick(&name, Qt::Key_X);
    Press("DBNavigator1", Nav::nbPost);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
    form_.reset();
    EndSession();
  }
  // Where pgbouncer keeps each client's prepared statements apart, nothing
  // clashes: the session check alone must find the change.
  const std::string version = pgtest::pgbouncerVersion();
  if (version.empty()) {
    SKIP_OR_FAIL_IN_CI("no pgbouncer whose version can be read");
  }
  pgtest::Bouncer bouncer(pgtest::pgbouncerKeepsPreparedStatements(version) ? "transaction-prepared" : "transaction");
  ASSERT_TRUE(bouncer.running()) << bouncer.error();
  testsupport::ScopedAlias alias("events-pooled");
  // A lone user keeps the pool's one server connection: harmless while it
  // lasts.
  openThrough(bouncer, alias);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit3").text(), "1975-03-14");
  // Another program through the same pool resets that server connection.
  PGconn* other = pgtest::pgConnect({{"host", server.host},
                                     {"port", bouncer.aliasParams(server, database).at("PORT")},
                                     {"user", server.user},
                                     {"password", server.password},
                                     {"dbname", database}});
  EXPECT_TRUE(pgtest::pgExec(other, "DISCARD ALL", error)) << error;
  PQfinish(other);
  Press("DBNavigator1", Nav::nbNext);
  ASSERT_FALSE(failures.empty()) << "the next step on a session the pooler reset goes on in silence";
  EXPECT_EQ(failures.front().rfind("A connection pooler between the program and the database server", 0), 0u)
      << failures.front();
  EXPECT_NE(failures.front().find("session mode"), std::string::npos) << failures.front();
  failures.clear();
  form_.reset();
  EndSession();
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ServerGoesAway, ::testing::Values("postgresql"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BehindPgbouncer, ::testing::Values("postgresql"),
                         [](const auto& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Drivers, UserStory, ::testing::ValuesIn(testsupport::driversUnderTest()),
                         [](const auto& info) { return info.param; });

}  // namespace
