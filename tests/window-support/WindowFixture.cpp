/*
 * Supplies the Qt application, the program's session and the window for UI tests, and clears up
 * after each test. A test's own database hides the suite's: UseDatabase installs it and connects
 * the session, CreateForm opens the window, and DropDatabase points the session back at the
 * suite's. Teardown runs from user to used: window, session, database.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "QtWait.h"
#include "data/session/Session.h"
#include "ui/Guard.h"
#include "ui/Registry.h"

namespace uitest {

void EnsureApplication() {
  ui::RegisterBuiltInComponents();
  if (QApplication::instance()) return;
  // Qt reads the platform when the application is constructed, so the default must be in the
  // environment before that.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps referring to argc and argv, so they must live as long as it does, hence
  // static.
  static int argc = 1;
  static char name[] = "events-ui-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

WindowFixture::WindowFixture() { EnsureApplication(); }

std::unique_ptr<WindowDatabase>& WindowFixture::SuiteDatabase() {
  // One slot serves all suites in the process, so a suite has to empty it before the next one
  // starts.
  static std::unique_ptr<WindowDatabase> database;
  return database;
}

void WindowFixture::CollectFailures() {
  failures.clear();
  ui::SetFailureHandler([this](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      failures.emplace_back(e.what());
    }
  });
}

void WindowFixture::TearDown() {
  // The lock has a session open on the test's database, so it goes before that database is
  // dropped.
  otherUser_.reset();
  DropDatabase();
  // The handler set by CollectFailures holds this fixture's address and must not outlive it.
  ui::SetFailureHandler({});
}

void WindowFixture::TearDownTestSuite() {
  EndSession();
  ConnectProgram(nullptr);
  SuiteDatabase().reset();
}

// Everything that ties the program's session to the test's database is
// here: the session starts its engine on the database's configuration, and
// its login dialog is answered as the user would (the name as filled in,
// the password typed).
void WindowFixture::ConnectProgram(const WindowDatabase* database) {
  data::Session::Instance().SetEngineFactory(database ? data::ProgramEngine(database->Options()) : nullptr);
  data::Prompts prompts = data::Session::Instance().GetPrompts();
  // Cleared first, so that a database without a login does not inherit the previous one's answer.
  // The other prompts are written back as they were.
  prompts.login = nullptr;
  if (database && database->Login()) {
    prompts.login = [password = database->Login()->password](const std::string&, std::string&, std::string& typed) {
      typed = password;
      return true;
    };
  }
  data::Session::Instance().SetPrompts(std::move(prompts));
}

WindowDatabase& WindowFixture::UseDatabase(std::unique_ptr<WindowDatabase> database) {
  DropDatabase();
  database_ = std::move(database);
  ConnectProgram(database_.get());
  return *database_;
}

void WindowFixture::ShareDatabase(std::unique_ptr<WindowDatabase> database) {
  SuiteDatabase() = std::move(database);
  ConnectProgram(SuiteDatabase().get());
}

void WindowFixture::DropDatabase() {
  form_.reset();
  EndSession();
  // Without a database of its own, the test was using the suite's connection, which stays as it
  // is.
  if (!database_) return;
  database_.reset();
  ConnectProgram(SuiteDatabase().get());
}

WindowDatabase& WindowFixture::Database() const {
  // The test's own database wins over the suite's, in the same order that ConnectProgram is used.
  if (database_) return *database_;
  if (SuiteDatabase()) return *SuiteDatabase();
  throw std::logic_error("no database: call UseDatabase or ShareDatabase first");
}

void WindowFixture::EndSession() { data::Session::Instance().Shutdown(); }

ui::TForm1& WindowFixture::CreateForm(const std::string& description) {
  form_ = description.empty() ? std::make_unique<ui::TForm1>() : std::make_unique<ui::TForm1>(description, nullptr);
  return *form_;
}

QWidget* WindowFixture::Control(const std::string& name) {
  ui::Described* d = form_ ? form_->FindComponent(name) : nullptr;
  // EXPECT_TRUE records the failure but does not stop the test; the null result then makes Get
  // throw.
  EXPECT_TRUE(d && d->Widget()) << "no control " << name;
  return d ? d->Widget() : nullptr;
}

data::TTable& WindowFixture::Table(const std::string& name) {
  ui::Described* d = form_ ? form_->FindComponent(name) : nullptr;
  auto* table = d ? dynamic_cast<data::TTable*>(&d->Component()) : nullptr;
  if (!table) throw std::runtime_error(name + " is not a table cursor");
  return *table;
}

void WindowFixture::ShowAndActivate() { ShowAndActivate(*form_); }

void WindowFixture::ShowAndActivate(QWidget& window) {
  window.show();
  window.activateWindow();
  // ASSERT_TRUE leaves only this function, so the caller carries on even if the window did not
  // become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

void WindowFixture::Type(QWidget& target, const QString& text) {
  // The character travels as the event's text, so letters without a key code of their own work
  // too.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void WindowFixture::Press(ui::TDBNavigator& navigator, int button) {
  QTest::mouseClick(&navigator, Qt::LeftButton, {}, navigator.ButtonRect(button).center());
}

void WindowFixture::AnswerNextBox(const QString& button) {
  // findChild matches the Qt object name, so `button` must be that name and not the label.
  testsupport::AnswerNextBox([button](QMessageBox& box) { box.findChild<QPushButton*>(button)->click(); });
}

void WindowFixture::AnswerNextBox(std::function<void(QMessageBox&)> answer) {
  testsupport::AnswerNextBox(std::move(answer));
}

void WindowFixture::LockAsOtherUser(const std::string& table, const std::vector<engine::Value>& key) {
  // The new lock is taken before the assignment releases the previous one, so locking the same
  // record twice meets the first lock.
  otherUser_ = Database().LockAsOtherUser(table, key);
}

}  // namespace uitest
