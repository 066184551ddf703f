// The program as a process (the test build of `events`, answering its
// dialogs and boxes from the environment): start-up failures, the login,
// the table password retry loop and closing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "data/base/Errors.h"

namespace {

// Runs the hooked program as a child process against a database made for the test, and judges it
// by its exit code and its log. RunProgram passes the database, the dialog answers and the closing
// action through the environment, then splits the log into the lines of an Outcome. Tests pick
// lines by object name, or hand the Outcome to ExpectStartupFailure when the start should fail.
// Parent and child share only files, so a database is prepared before a run and inspected after
// it.
struct Outcome {
  int exitCode = -1;
  QStringList log;  // one line per dialog or box
  QStringList Lines(const QString& objectName) const {
    return log.filter(QRegularExpression("^" + objectName + "\\|"));
  }
};

// Answers are used up in order by the login and password dialogs, so their number must fit the
// dialogs expected; once they run out the hook cancels. A program that writes no log gives an
// empty list, not an error.
Outcome RunProgram(const uitest::WindowDatabase& db, const QString& answers, const QString& action,
                   const QString& program = EVENTS_HOOKED_PATH, const QString& showState = {},
                   const QStringList& arguments = {}) {
  // The log lives in this directory, which is deleted on return, so it has to be read before that.
  QTemporaryDir dir;
  const QString logPath = dir.filePath("log");
  QProcess process;
  // The child starts from the parent's environment, so settings it needs to run are kept and only
  // the ones below are replaced.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("EVENTS_ENGINE_CONFIG", QString::fromStdString(db.IniPath()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("EVENTS_TEST_LOG", logPath);
  env.insert("EVENTS_TEST_ANSWERS", answers);
  env.insert("EVENTS_TEST_ACTION", action);
  if (!showState.isEmpty()) env.insert("EVENTS_TEST_SHOW", showState);
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  // This does not stop the test: a program still running after 20 seconds is reported and the log
  // it has written so far is read all the same.
  EXPECT_TRUE(process.waitForFinished(20000)) << "program did not end";
  Outcome o;
  // A crash becomes -2, so it cannot be mistaken for the exit code 1 of a reported start-up
  // failure.
  o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  QFile file(logPath);
  if (file.open(QIODevice::ReadOnly)) o.log = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  return o;
}

// %1 and %2 take the class and module names as patterns, so a caller can pass "[^ ]+" for a module
// whose name does not matter.
const QString kStartupPattern =
    "^StartupFailureBox\\|Application Error\\|Exception %1 in module %2 at [0-9A-F]{8}\\.\\n";

// A failed start means exit code 1, a start-up box and no ordinary error box. The message is
// escaped and matched as a beginning, so an empty one accepts whatever text the box has.
void ExpectStartupFailure(const Outcome& o, const QString& className, const QString& module, const QString& message) {
  EXPECT_EQ(o.exitCode, 1);
  const QString all = o.log.join('\n');
  // Login or password lines can come before the box in the log, so ^ has to match at the start of
  // each line and not only at the start of the text.
  const QRegularExpression pattern(kStartupPattern.arg(className, module) + QRegularExpression::escape(message),
                                   QRegularExpression::MultilineOption);
  EXPECT_TRUE(pattern.match(all).hasMatch()) << all.toStdString();
  EXPECT_TRUE(o.Lines("ErrorBox").isEmpty());
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::EnsureApplication(); }
};

// The first run has no user name in the alias and must log no login dialog. The later runs share a
// database whose alias names "demo".
TEST_F(ProgramTest, LoginIsAskedOnceForAllCursorsOnlyWhenTheAliasHasAUserName) {
  {
    const auto plain = uitest::WindowDatabase::Demo();
    const Outcome o = RunProgram(*plain, "", "close");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(o.Lines("LoginDialog").isEmpty()) << o.log.join('\n').toStdString();
  }
  const auto withUser = uitest::WindowDatabase::Demo(uitest::Driver::Sqlite, {{"USER NAME", "demo"}});
  const Outcome ok = RunProgram(*withUser, "type:demo", "close");
  EXPECT_EQ(ok.exitCode, 0) << ok.log.join('\n').toStdString();
  // Comparing the whole list shows both that the dialog came up once and that it named the
  // database and the user.
  EXPECT_EQ(ok.Lines("LoginDialog"), QStringList{"LoginDialog|Database Login|ABI,demo"});

  const Outcome cancelled = RunProgram(*withUser, "cancel", "close");
  EXPECT_EQ(cancelled.Lines("LoginDialog").size(), 1);
  // The module is the test program's own executable name, and the closing period is the one the
  // box adds to the message.
  ExpectStartupFailure(cancelled, "EDatabaseError", "events_hooked", "Cannot connect to database 'ABI'.");
}

TEST_F(ProgramTest, AMissingTableEndsTheStartWithTheEnginesMessage) {
  const auto db = uitest::WindowDatabase::Demo();
  // The table is dropped before the program starts, so opening it is what fails.
  db->WithConnection([](engine::Connection& c) {
    engine::Error err;
    ASSERT_EQ(c.administration()->dropTable("THALLGAT", err), engine::Status::Ok);
  });
  const Outcome o = RunProgram(*db, "", "close");
  // The wording belongs to the engine and is left open here; the next check only asks that it
  // names the table.
  ExpectStartupFailure(o, "EDBEngineError", "[^ ]+", "");
  EXPECT_TRUE(o.log.join('\n').contains("THALLGAT")) << o.log.join('\n').toStdString();
}

// What another user may have put in a shared folder or changed ends the
// start with a box that names the file and what mends it, and changes
// nothing the link points at.
TEST_F(ProgramTest, ALinkedLockFileOrAConfigurationOthersMayChangeEndsTheStart) {
  struct Case {
    const char* name;
    // Both members are functions because the paths they use exist only once the loop has made a
    // database for the case.
    std::function<void(const uitest::WindowDatabase&)> plant;
    std::function<std::string(const uitest::WindowDatabase&)> said;
  };
  const Case cases[] = {
      {"a link in place of the lock file",
       [](const uitest::WindowDatabase& db) {
         // A link cannot be created over an existing file, so a lock file left from making the
         // database goes first.
         std::filesystem::remove(db.DatabasePath() + ".locks");
         std::filesystem::create_symlink(db.File("secret"), db.DatabasePath() + ".locks");
       },
       [](const uitest::WindowDatabase& db) {
         return "Cannot open the lock file '" + db.DatabasePath() + ".locks': it is a symbolic link";
       }},
      {"a configuration others may change",
       [](const uitest::WindowDatabase& db) {
         // 0664 lets the group write, which the command named in the expected message takes away
         // again.
         std::filesystem::permissions(db.IniPath(), std::filesystem::perms(0664));
       },
       [](const uitest::WindowDatabase& db) { return "run: chmod go-w '" + db.IniPath() + "'"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto db = uitest::WindowDatabase::Demo();
    const std::string secret = db->File("secret");
    {
      // The temporary stream is closed at the end of the statement, so the file exists when its
      // permissions are set below.
      std::ofstream(secret) << "mine";
    }
    // Owner-only permissions are set as a known start, so that a change made through the link
    // would show in the last check.
    std::filesystem::permissions(secret, std::filesystem::perms(0600));
    c.plant(*db);
    const Outcome o = RunProgram(*db, "", "close");
    EXPECT_EQ(o.exitCode, 1);
    const std::string all = o.log.join('\n').toStdString();
    EXPECT_EQ(o.Lines("StartupFailureBox").size(), 1) << all;
    EXPECT_NE(all.find(c.said(*db)), std::string::npos) << all;
    EXPECT_EQ(std::filesystem::status(secret).permissions(), std::filesystem::perms(0600));
  }
}

TEST_F(ProgramTest, AMissingEngineLibraryEndsTheStart) {
  const auto db = uitest::WindowDatabase::Demo();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
  // The executable is copied alone into an empty bin directory, without the files that stand
  // beside the original, and engine initialization must then fail. The directory has to outlive
  // the run.
  const QString copy = dir.filePath("bin/events_hooked");
  ASSERT_TRUE(QFile::copy(EVENTS_HOOKED_PATH, copy));
  const Outcome o = RunProgram(*db, "", "close", copy);
  ExpectStartupFailure(
      o, "EDBEngineError", "[^ ]+",
      data::Format("An error occurred while attempting to initialize the database engine (error $%.4X).",
                   engine::code::kInitFailed)
          .c_str());
}

TEST_F(ProgramTest, TablePasswordIsAskedAgainUntilItOpensOrIsCancelled) {
  const auto db = uitest::WindowDatabase::Demo();
  db->WithConnection([](engine::Connection& c) {
    engine::Error err;
    ASSERT_EQ(c.administration()->setTablePassword("TELOADAS", "secret", err), engine::Status::Ok);
  });
  // The wrong password fails to open the table and brings the dialog back; the second answer adds
  // the right one and presses OK. That makes two dialogs and a normal end.
  const Outcome retried = RunProgram(*db, "type:wrong;add:secret", "close");
  EXPECT_EQ(retried.exitCode, 0) << retried.log.join('\n').toStdString();
  EXPECT_EQ(retried.Lines("PasswordDialog").size(), 2);

  // The password stays set in the database, but a new process has to be told it again, so the
  // dialog comes up afresh. Cancelling the second one turns the engine's error into a start-up
  // failure.
  const Outcome cancelled = RunProgram(*db, "type:wrong;cancel", "close");
  EXPECT_EQ(cancelled.Lines("PasswordDialog").size(), 2);
  ExpectStartupFailure(cancelled, "EDBEngineError", "[^ ]+", "");
}

TEST_F(ProgramTest, ClosingInEditStateEndsWithoutStoringTheChange) {
  const auto db = uitest::WindowDatabase::Demo();
  // Reads NEV of the first record straight from the engine, so the result does not depend on the
  // program under test. The assertions can stand only in the inner lambda, because they return
  // without a value and the outer one returns a string.
  auto firstName = [&] {
    std::string name;
    db->WithConnection([&](engine::Connection& c) {
      std::unique_ptr<engine::Table> t;
      engine::Error err;
      ASSERT_EQ(c.openTable("TRESZTVEVO", false, {}, t, err), engine::Status::Ok);
      engine::Row row;
      ASSERT_EQ(t->first(row, err), engine::Status::Ok);
      for (size_t i = 0; i < t->fields().size(); ++i) {
        if (t->fields()[i].name == "NEV") name = row.values[i].isNull() ? "" : row.values[i].asText();
      }
    });
    return name;
  };
  const std::string before = firstName();
  const Outcome o = RunProgram(*db, "", "edit-close");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.Lines("state"), QStringList{"state|2"});  // edit
  EXPECT_EQ(firstName(), before);
  // Without this the comparison above would prove nothing, as a stored name equal to the typed one
  // would look unchanged either way.
  EXPECT_NE(before, "Unposted name");
}

TEST_F(ProgramTest, TheStartupShowStateDecidesHowTheWindowFirstAppears) {
  const auto db = uitest::WindowDatabase::Demo();
  // Qt counts a minimized window as visible, so the first number is 1 in all three cases.
  const struct {
    QString show;
    QString window;  // visible|maximized|minimized
  } cases[] = {
      {"", "window|1|0|0"},
      {"maximized", "window|1|1|0"},
      {"minimized", "window|1|0|1"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunProgram(*db, "", "state-close", EVENTS_HOOKED_PATH, c.show);
    EXPECT_EQ(o.exitCode, 0) << c.show.toStdString();
    EXPECT_EQ(o.Lines("window"), QStringList{c.window}) << c.show.toStdString();
  }
}

// Qt's own command-line options would mirror the window, change its style
// or its platform; the program hands Qt no argument, so they act not at all.
TEST_F(ProgramTest, QtCommandLineOptionsChangeNothing) {
  const auto db = uitest::WindowDatabase::Demo();
  QTemporaryDir dir;
  // The sheet is a real, readable file, so it would show up in the logged style sheet if Qt took
  // the option.
  const QString sheet = dir.filePath("red.qss");
  QFile file(sheet);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("QWidget { background: red; }");
  file.close();

  // A run without arguments gives the line that the others must repeat exactly, so no style name
  // has to be written down here.
  const Outcome plain = RunProgram(*db, "", "options-close");
  ASSERT_EQ(plain.exitCode, 0);
  ASSERT_EQ(plain.Lines("options").size(), 1);
  EXPECT_TRUE(plain.Lines("options")[0].startsWith("options|ltr|")) << plain.log.join('\n').toStdString();

  // Values are given both as a separate argument and after an equals sign, since Qt takes both
  // forms. The unknown platform would keep the program from starting at all if Qt saw it.
  const QStringList arguments[] = {
      {"-reverse"},
      {"-style", "windows"},
      {"-style=windows"},
      {"-stylesheet", sheet},
      {"-platform", "no-such-platform"},
      {"-reverse", "-style", "windows", "-stylesheet=" + sheet, "-platform", "minimal"},
  };
  for (const QStringList& args : arguments) {
    const Outcome o = RunProgram(*db, "", "options-close", EVENTS_HOOKED_PATH, {}, args);
    EXPECT_EQ(o.exitCode, 0) << args.join(' ').toStdString();
    EXPECT_EQ(o.Lines("options"), plain.Lines("options")) << args.join(' ').toStdString();
  }
}

}  // namespace
