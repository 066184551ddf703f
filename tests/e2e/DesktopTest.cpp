// The built program in a real X display, driven like a person would: real
// mouse clicks and key presses through xdotool, and the window closed the
// way a window manager asks (WM_DELETE_WINDOW). Skipped without a display
// or without xdotool.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "CloseRequest.h"
#include "MissingInCi.h"
#include "QtWait.h"
#include "StoredRows.h"
#include "WindowFixture.h"

namespace {

constexpr int kWaitMs = 30000;

// Runs xdotool with these arguments; its standard output, trimmed.
QString Xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStandardPaths::findExecutable("xdotool"), arguments);
  if (!process.waitForFinished(kWaitMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " did not end";
    return {};
  }
  EXPECT_EQ(process.exitCode(), 0) << "xdotool " << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Clicks at a point of the window's client area (no frame under Xvfb).
void ClickAt(const QString& window, int x, int y) {
  Xdotool({"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y)});
  Xdotool({"click", "1"});
}

bool WaitFor(const std::function<bool()>& condition) { return testsupport::WaitUntil(condition, kWaitMs, 50); }

// Needs a display and xdotool (skipped without them, failed under CI=true).
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      SKIP_OR_FAIL_IN_CI("no X display (run under xvfb-run)");
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
      SKIP_OR_FAIL_IN_CI("xdotool is not installed");
    }
    uitest::EnsureApplication();
  }
};

TEST_F(Desktop, TypedNameIsStoredOnNextAndAnEditOpenAtCloseIsDropped) {
  const auto database = uitest::WindowDatabase::Demo();
  const testsupport::StoredRows& stored = database->Stored();
  const std::string first = "Őry Gábor", second = "Szőke Éva";
  ASSERT_EQ(stored.Name(1), first);

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");  // the real display
  environment.insert("EVENTS_ENGINE_CONFIG", QString::fromStdString(database->IniPath()));
  program.setProcessEnvironment(environment);
  program.start(EVENTS_PROGRAM_PATH, {});
  ASSERT_TRUE(program.waitForStarted(kWaitMs));

  const QString window = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Form1$"}).section('\n', 0, 0);
  ASSERT_FALSE(window.isEmpty()) << "the window did not appear";
  Xdotool({"windowfocus", "--sync", window});

  // DBEdit2 (112, 88, 121 x 21): click, go to the end, type a letter.
  ClickAt(window, 170, 98);
  Xdotool({"key", "End"});
  Xdotool({"type", "x"});
  // Next on DBNavigator1 (48, 184; buttons 24 wide): the third button.
  ClickAt(window, 48 + 2 * 24 + 12, 184 + 12);
  EXPECT_TRUE(WaitFor([&] { return stored.Name(1) == first + "x"; })) << "stored: " << stored.Name(1).value_or("-");

  // The second participant is now shown: change it, then close the window.
  ClickAt(window, 170, 98);
  Xdotool({"key", "End"});
  Xdotool({"type", "y"});
  ASSERT_TRUE(e2e::RequestClose(window.toULong()));
  ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_EQ(stored.Name(2), second);
  EXPECT_EQ(stored.Name(1), first + "x");
}

// The program installed without the PostgreSQL driver module, on the SQLite
// demo database: the window comes up, and the process has mapped the SQLite
// driver and neither the PostgreSQL driver nor libpq.
TEST_F(Desktop, OnSqliteTheProgramNeverLoadsThePostgresqlDriverOrLibpq) {
  const auto database = uitest::WindowDatabase::Demo();
  namespace fs = std::filesystem;
  testsupport::TempFolder tree;
  const fs::path built = fs::path(EVENTS_PROGRAM_PATH).parent_path().parent_path();
  fs::create_directories(tree.file("bin"));
  fs::create_directories(tree.file("lib/events"));
  fs::copy_file(EVENTS_PROGRAM_PATH, tree.file("bin/events"));
  for (const char* file : {"libevents-engine.so", "libevents-driver-sqlite.so", "events-fold.so"})
    fs::copy_file(built / "lib/events" / file, tree.file(std::string("lib/events/") + file));

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.insert("EVENTS_ENGINE_CONFIG", QString::fromStdString(database->IniPath()));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(tree.file("bin/events")), {});
  ASSERT_TRUE(program.waitForStarted(kWaitMs));
  const QString window = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Form1$"}).section('\n', 0, 0);
  ASSERT_FALSE(window.isEmpty()) << "the window did not appear";

  QFile maps(QString("/proc/%1/maps").arg(program.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QString mapped = QString::fromUtf8(maps.readAll());
  EXPECT_TRUE(mapped.contains("/libevents-driver-sqlite.so")) << "the SQLite driver is not loaded";
  EXPECT_FALSE(mapped.contains("/libevents-driver-postgresql.so"));
  EXPECT_FALSE(mapped.contains("/libpq.so")) << "libpq is loaded";

  ASSERT_TRUE(e2e::RequestClose(window.toULong()));
  ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the program did not end";
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
