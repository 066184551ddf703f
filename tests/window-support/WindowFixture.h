// The base of the window tests: the Qt application, the database that alias
// ABI names (for one test, or shared by the suite), the failures that would
// reach the error box (collected in `failures` once asked for), the window TForm1
// with its components by name, key and mouse helpers, and another user's
// record lock. A window test derives from WindowFixture, makes its database
// with UseDatabase (or ShareDatabase from SetUpTestSuite) and opens the
// window with CreateForm; FormTest gives every test of a suite the demo.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowDatabase.h"
#include "data/cursor/Table.h"
#include "ui/Unit1.h"
#include "ui/controls/DBNavigator.h"

class QMessageBox;

namespace uitest {

// Creates the QApplication once per process (offscreen unless the
// environment names another platform).
void EnsureApplication();

class WindowFixture : public ::testing::Test {
 public:
  // Drops the suite's database (a derived suite that has its own calls this).
  static void TearDownTestSuite();

 protected:
  WindowFixture();
  // The other user's lock, the window, the program's session, the test's
  // database and the failure collector go, in that order.
  void TearDown() override;

  // The database alias ABI names for this test; replaces one made before.
  WindowDatabase& UseDatabase(std::unique_ptr<WindowDatabase> database);
  // The database alias ABI names for every test of the suite (call from
  // SetUpTestSuite); a test's own comes before it.
  static void ShareDatabase(std::unique_ptr<WindowDatabase> database);
  // Closes the window and the program's session, then drops the test's database.
  void DropDatabase();
  WindowDatabase& Database() const;
  const testsupport::StoredRows& Stored() const { return Database().Stored(); }

  // A new window TForm1, from the stored description or from `description`.
  ui::TForm1& CreateForm(const std::string& description = {});
  ui::TForm1& Form() { return *form_; }
  // A component's widget by stored name; fails the test when missing.
  QWidget* Control(const std::string& name);
  template <typename T>
  T& Get(const std::string& name) {
    auto* control = dynamic_cast<T*>(Control(name));
    if (!control) throw std::runtime_error(name + " has another kind");
    return *control;
  }
  data::TTable& Table(const std::string& name);
  // Shows the window (TForm1 unless another is named) and waits until it is active.
  void ShowAndActivate();
  static void ShowAndActivate(QWidget& window);
  // The program's end for its cursors: closed, and the engine shut down.
  static void EndSession();

  // Keys and mouse as the user uses them.
  // Types text into the widget one character at a time (any letter, "ő" too).
  static void Type(QWidget& target, const QString& text);
  // A left click on one of a navigator's buttons.
  static void Press(ui::TDBNavigator& navigator, int button);
  void Press(const std::string& navigator, int button) { Press(Get<ui::TDBNavigator>(navigator), button); }
  // Answers the next modal box (the delete question, say) with the named
  // button, or as `answer` does.
  static void AnswerNextBox(const QString& button);
  static void AnswerNextBox(std::function<void(QMessageBox&)> answer);

  // From now on failures that would reach the error box go to `failures`
  // (without it, they are thrown out of the control that met them).
  void CollectFailures();

  // Another user locks the record of `table` with this primary key until the test ends.
  void LockAsOtherUser(const std::string& table, const std::vector<engine::Value>& key);

  std::unique_ptr<ui::TForm1> form_;
  std::vector<std::string> failures;  // messages that reached the error box

 private:
  static std::unique_ptr<WindowDatabase>& SuiteDatabase();
  // Points the program's session at `database` (its login), or at none.
  static void ConnectProgram(const WindowDatabase* database);

  std::unique_ptr<WindowDatabase> database_;
  std::unique_ptr<OtherUserLock> otherUser_;
};

// The demo database (SQLite) for the whole suite, a window made by each test.
class FormTest : public WindowFixture {
 public:
  static void SetUpTestSuite() { ShareDatabase(WindowDatabase::Demo()); }
};

}  // namespace uitest
