// The window on a PostgreSQL server whose network misbehaves, used as a user
// would. Each story has a server of its own (its port is cut, or it is
// stopped), so that no other test meets the trouble:
// - the link falls silent while a name is being edited (packets vanish,
//   nothing closes): the error comes within 10 s, the window repaints
//   meanwhile, the typed name stays and is stored once the link is back;
// - the wait panel's Cancel ends a request held by the silent link;
// - closing the window during a cut returns at once;
// - the primary server fails and its standby takes over;
// - the server ends the session while committing a Post, or while idle;
// - a lookup box whose read fails says so.
#include <QCloseEvent>
#include <QElapsedTimer>

#include <utility>

#include "QtWait.h"
#include "SilentCut.h"
#include "TempAlias.h"
#include "UserStory.h"
#include "data/session/Session.h"

namespace {

using namespace e2e;

const std::string kLost = "The connection to the database server was lost.";
// A write whose answer was lost may have been saved (here it was not: the
// cut drops what is sent too).
const std::string kLostWrite = "The connection to the database server was lost; it is not known whether";

class NetworkStory : public UserStory {
 public:
  static void SetUpTestSuite() {
    UserStory::SetUpTestSuite();
    if (pgtest::PgServer::fromEnvironment().available()) server_ = new pgtest::OwnServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    UserStory::TearDownTestSuite();
  }

 protected:
  void SetUp() override {
    SILENT_CUT_REQUIRED();
    if (!server_) {
      PG_TEST_SERVER_MISSING();
    }
    ASSERT_TRUE(server_->running()) << server_->error();
    UserStory::SetUp();
    WatchWaits();
  }
  void TearDown() override {
    StopWatchingWaits();
    UserStory::TearDown();
  }
  static int Port() { return std::stoi(pgtest::PgServer::fromEnvironment().port); }
  static double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.elapsed()) / 1000.0; }

  static pgtest::OwnServer* server_;
};
pgtest::OwnServer* NetworkStory::server_ = nullptr;

// Counts the window's paints: the longest time it went without one while a
// request waited, each tick asking for a repaint as an uncovered window would.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget& window) : window_(window) {
    window_.installEventFilter(this);
    clock_.start();
  }
  ~PaintWatch() override { window_.removeEventFilter(this); }
  void Expose() { window_.update(); }
  qint64 LongestGapMs() const { return longest_; }
  int Paints() const { return paints_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const qint64 now = clock_.elapsed();
      if (paints_++ > 0) longest_ = std::max(longest_, now - last_);
      last_ = now;
    }
    return false;
  }

 private:
  QWidget& window_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
  int paints_ = 0;
};

TEST_P(NetworkStory, ASilentLinkEndsThePostWithinTenSecondsTheWindowRepaintsAndTheNameIsStoredLater) {
  OpenWindow();
  TypeIntoName();
  PaintWatch watch(Form());
  duringWait_ = [&] { watch.Expose(); };
  pgtest::SilentCut cut(Port());
  ASSERT_TRUE(cut.active()) << cut.error();

  QElapsedTimer waited;
  waited.start();
  Press("DBNavigator1", Nav::nbPost);
  const double seconds = Seconds(waited);
  duringWait_ = nullptr;
  EXPECT_LT(seconds, 10.0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind(kLostWrite, 0), 0u) << failures[0];
  EXPECT_NE(failures[0].find("did not answer"), std::string::npos) << failures[0];
  EXPECT_EQ(failures[0].find("socket"), std::string::npos) << "libpq's own lines stay out: " << failures[0];
  EXPECT_GT(watch.Paints(), 20) << "the window is painted while it waits";
  EXPECT_LT(watch.LongestGapMs(), 500);
  RecordProperty("seconds_from_silent_cut_to_message", std::to_string(seconds));
  RecordProperty("longest_ms_without_repaint", std::to_string(watch.LongestGapMs()));
  std::cout << "silent cut: message after " << seconds << " s; longest time without a repaint " << watch.LongestGapMs()
            << " ms\n";
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), kFirstName + "x");
  EXPECT_TRUE(testsupport::WaitUntil([&] { return WaitPanelCancel() == nullptr; }, 1000))
      << "the wait panel goes with the wait";

  cut.restore();
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_EQ(failures.size(), 1u) << failures.back();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
}

TEST_P(NetworkStory, CancelInTheWaitPanelEndsARequestHeldByTheCut) {
  OpenWindow();
  pgtest::SilentCut cut(Port());
  ASSERT_TRUE(cut.active()) << cut.error();
  bool panelSeen = false;
  CancelAtTheWaitPanel(panelSeen);
  QElapsedTimer waited;
  waited.start();
  Press("DBNavigator2", Nav::nbLast);
  EXPECT_TRUE(panelSeen) << "the panel shows after about a second";
  EXPECT_LT(Seconds(waited), 3.0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind(kLost, 0), 0u) << failures[0];
  EXPECT_NE(failures[0].find("cancelled"), std::string::npos) << failures[0];
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit4").text(), "1") << "the cursor stays where it was";

  duringWait_ = nullptr;
  cut.restore();
  Press("DBNavigator2", Nav::nbNext);
  EXPECT_EQ(failures.size(), 1u) << failures.back();
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit4").text(), "2");
}

TEST_P(NetworkStory, ClosingTheWindowDuringACutReturnsWithinTwoSeconds) {
  OpenWindow();
  TypeIntoName();  // a record lock to give back
  pgtest::SilentCut cut(Port());
  ASSERT_TRUE(cut.active()) << cut.error();

  // A close that comes while a Post waits (from the window system, handled
  // with the wait's events) ends the wait and then closes the window.
  bool posted = false;
  duringWait_ = [&] {
    if (!std::exchange(posted, true)) QCoreApplication::postEvent(&Form(), new QCloseEvent);
  };
  QElapsedTimer waited;
  waited.start();
  Press("DBNavigator1", Nav::nbPost);
  duringWait_ = nullptr;
  EXPECT_LT(Seconds(waited), 2.0);
  EXPECT_TRUE(ui::CloseRequestedDuringWait());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !Form().isVisible(); }, 1000)) << "closed after the wait";

  // The program's end: cursors closed, engine shut down.
  waited.restart();
  form_.reset();
  EndSession();
  EXPECT_LT(Seconds(waited), 2.0);
  cut.restore();
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString()) << "nothing was posted";
}

// The primary fails while a name is being edited; its standby is promoted.
// The alias names both servers and asks for the one that takes writes.
TEST_P(NetworkStory, AStandbyServerTakesOverAndThePostStoresThere) {
  // A primary of this story's own, which it stops for good.
  DropDatabase();
  pgtest::OwnServer pair;
  ASSERT_TRUE(pair.running()) << pair.error();
  UseDatabase(uitest::WindowDatabase::Demo(uitest::Driver::Postgresql));
  ASSERT_TRUE(pair.startStandby()) << pair.error();
  const pgtest::PgServer primary = pgtest::PgServer::fromEnvironment();
  // The demo database (made before the standby, so it streamed over) under
  // an alias that names both servers.
  std::map<std::string, std::string> alias = primary.aliasParams(Database().PostgresName());
  alias["HOST"] = primary.host + "," + primary.host;
  alias["PORT"] = primary.port + "," + std::to_string(pair.standbyPort());
  alias["TARGET_SESSION_ATTRS"] = "read-write";
  testsupport::ScopedAlias twoHosts("events-standby");
  twoHosts.addAlias("ABI", alias);
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(twoHosts.options()));
  OpenWindow();
  TypeIntoName();

  // The primary ends the window's idle session as it stops: nothing was
  // sent on it, so the Post opens a new one on the new primary, takes the
  // record lock there and stores without a box.
  ASSERT_TRUE(pair.halt()) << pair.error();
  ASSERT_TRUE(pair.promoteStandby()) << pair.error();
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  pgtest::PgServer standby = primary;
  standby.port = std::to_string(pair.standbyPort());
  PGconn* direct = standby.connectAsUser(Database().PostgresName());
  PGresult* r = PQexec(direct, "SELECT \"NEV\" FROM \"TRESZTVEVO\" WHERE \"RAZON\" = 1");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(direct);
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), kFirstName.toStdString() + "x") << "stored on the new primary";
  PQclear(r);
  PQfinish(direct);
  // The window and the demo go before their server.
  DropDatabase();
}

// The server ends the window's session while it commits a Post: first its
// process is killed with a word (the statement's rows and the server's
// reason come together, as with a server process that panics on a full
// disk), then the whole server stops at once, as in a crash. The statement
// had run, so the change may or may not have been saved: the box says so,
// and the edit stays with the typed name. A Post while the server is down
// says that it cannot be reached; once it is back, the next Post stores.
TEST_P(NetworkStory, AServerThatEndsTheSessionWhileCommittingAPostKeepsTheEditAndTheNextPostStores) {
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  PGconn* owner = server.connectAsUser(Database().PostgresName());
  std::string error;
  // A deferred trigger runs at the commit; while the gate table has a row,
  // it waits there for a lock the test holds.
  auto exec = [&](const char* sql) { ASSERT_TRUE(pgtest::pgExec(owner, sql, error)) << sql << ": " << error; };
  exec("CREATE TABLE commit_gate (closed boolean)");
  exec(
      "CREATE FUNCTION at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF EXISTS (SELECT 1 FROM commit_gate) THEN PERFORM pg_advisory_xact_lock(31031); END IF; "
      "RETURN NULL; END $$");
  exec(
      "CREATE CONSTRAINT TRIGGER at_commit AFTER UPDATE ON \"TRESZTVEVO\" "
      "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION at_commit()");
  exec("SELECT pg_advisory_lock(31031)");
  struct Resumed {
    ~Resumed() { server_->resume(); }
  } resumed;
  // Once the Post waits at the gate, `end` runs (once).
  bool ended = false;
  auto endAtTheGate = [&](const std::function<bool()>& end) {
    ended = false;
    duringWait_ = [&, end] {
      if (ended) return;
      PGresult* r = PQexec(owner, "SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
      const bool waiting = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
      PQclear(r);
      if (waiting) ended = end();
    };
  };
  auto expectEditKept = [&](const QString& typed) {
    EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
    EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), typed);
    EXPECT_TRUE(Get<ui::TDBNavigator>("DBNavigator1").ButtonEnabled(Nav::nbPost));
  };
  OpenWindow();

  TypeIntoName();
  exec("INSERT INTO commit_gate VALUES (true)");
  endAtTheGate([&] {
    return server.adminExec(
        "SELECT pg_terminate_backend(pid) FROM pg_locks "
        "WHERE locktype = 'advisory' AND NOT granted",
        error);
  });
  Press("DBNavigator1", Nav::nbPost);
  ASSERT_TRUE(ended) << error;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind(kLostWrite, 0), 0u) << failures[0];
  // The server's goodbye, when it came before the end of the socket, is the reason given.
  if (failures[0].find("Server: ") != std::string::npos) {
    EXPECT_NE(failures[0].find("Server: terminating connection due to administrator command"), std::string::npos)
        << failures[0];
  }
  expectEditKept(kFirstName + "x");
  exec("DELETE FROM commit_gate");
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_EQ(failures.size(), 1u) << failures.back();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");

  TypeIntoName();
  exec("INSERT INTO commit_gate VALUES (true)");
  endAtTheGate([&] { return server_->crash(); });
  Press("DBNavigator1", Nav::nbPost);
  duringWait_ = nullptr;
  PQfinish(owner);
  ASSERT_TRUE(ended) << server_->error();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].rfind(kLostWrite, 0), 0u) << failures[1];
  expectEditKept(kFirstName + "xx");

  Press("DBNavigator1", Nav::nbPost);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[2].rfind("The connection to the database server was lost and could not be made again.", 0), 0u)
      << failures[2];
  expectEditKept(kFirstName + "xx");

  ASSERT_TRUE(server_->resume()) << server_->error();
  Press("DBNavigator1", Nav::nbPost);  // the gate's row stays, but its lock went with the crash
  EXPECT_EQ(failures.size(), 3u) << failures.back();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "xx");
}

// The server ends the window's session: by an administrator's command, by
// a restart, and after a pause longer than its idle session timeout. A step
// then goes on in a new session without a box, and so does an edit paused
// that long: its record lock is taken again in the new session, and its
// Post stores the name.
TEST_P(NetworkStory, AServerThatEndsTheSessionCostsNoBox) {
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  const std::string database = Database().PostgresName();
  std::string error;
  OpenWindow();
  int razon = 1;
  auto stepWithoutABox = [&](const char* after) {
    SCOPED_TRACE(after);
    Press("DBNavigator1", Nav::nbNext);
    EXPECT_TRUE(failures.empty()) << failures.front();
    failures.clear();
    EXPECT_EQ(Get<ui::TDBEdit>("DBEdit1").text(), QString::number(++razon));
  };
  ASSERT_TRUE(server.adminExec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
                                   "' AND pid <> pg_backend_pid()",
                               error))
      << error;
  QTest::qWait(200);  // the server's word has reached the window's socket
  stepWithoutABox("an administrator's command");
  ASSERT_TRUE(server_->restart()) << server_->error();
  stepWithoutABox("a restart");

  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " SET idle_session_timeout = '1s'", error)) << error;
  ASSERT_TRUE(server.endSessions(database, error)) << error;
  stepWithoutABox("the new session has the timeout");
  QTest::qWait(1500);
  stepWithoutABox("a pause longer than the timeout");

  TypeIntoName();
  QTest::qWait(1500);
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(razon).value_or(""), Get<ui::TDBEdit>("DBEdit2").text().toStdString());
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text().back(), QChar('x'));

  // An edit paused as long, whose lock another user takes meanwhile: the
  // next key typed says so at once.
  TypeIntoName();
  PGconn* other = server.connectAsUser(database);
  auto otherExec = [&](const std::string& sql) {
    PGresult* r = PQexec(other, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string value = ok && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(other);
    PQclear(r);
    return value;
  };
  otherExec("SET idle_session_timeout = 0");
  // The record lock's two keys, as the server shows them (unsigned).
  const std::string key = otherExec(
      "SELECT classid::bigint || ', ' || (objid::bigint - CASE WHEN objid::bigint > 2147483647 "
      "THEN 4294967296 ELSE 0 END) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 2");
  ASSERT_FALSE(key.empty()) << "the edit holds its record lock";
  QTest::qWait(1500);
  EXPECT_EQ(otherExec("SELECT pg_try_advisory_lock(" + key + ")"), "t") << "the lock went with the session";
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  QTest::keyClick(&name, Qt::Key_Y);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("Record locked by another user.", 0), 0u) << failures[0];
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  PQfinish(other);
}

// A lookup box whose search cannot reach the server says so (once per
// outage), and the typed letter is not taken as if a name had been found.
// Between two outages the user only moves between presentations, whose
// presenters come with each record read: that is enough for the second
// outage to be shown again.
TEST_P(NetworkStory, ALookupBoxWhoseReadFailsShowsTheErrorOncePerOutage) {
  OpenWindow();
  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  const QString before = presenter.Text();
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  std::string error;
  const std::string database = Database().PostgresName();
  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS false", error)) << error;
  ASSERT_TRUE(server.endSessions(database, error)) << error;

  ChooseByTyping(presenter, "K");
  ChooseByTyping(presenter, "o");
  ASSERT_EQ(failures.size(), 1u) << "shown once";
  EXPECT_NE(failures[0].find("not currently accepting connections"), std::string::npos) << failures[0];
  EXPECT_EQ(presenter.Text(), before);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse) << "no name was chosen";
  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS true", error)) << error;

  Press("DBNavigator2", Nav::nbNext);
  Press("DBNavigator2", Nav::nbPrior);
  ASSERT_EQ(failures.size(), 1u) << failures.back();
  EXPECT_EQ(presenter.Text(), before);
  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS false", error)) << error;
  ASSERT_TRUE(server.endSessions(database, error)) << error;
  ChooseByTyping(presenter, "K");
  ASSERT_TRUE(server.adminExec("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS true", error)) << error;
  ASSERT_EQ(failures.size(), 2u) << "the second outage is shown too";
  EXPECT_NE(failures[1].find("not currently accepting connections"), std::string::npos) << failures[1];
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, NetworkStory, ::testing::Values("postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
