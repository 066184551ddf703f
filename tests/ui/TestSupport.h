// Shared by the window and control tests: a temporary demo database with an
// engine configuration holding the alias ABI, a Qt application on the
// offscreen platform, and the window TForm1 with its components by name.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "TempAlias.h"
#include "data/Session.h"
#include "engine/api.h"
#include "ui/Unit1.h"

namespace uitest {

// Creates the QApplication once per process (offscreen unless the
// environment names another platform).
void EnsureApplication();

// A private temporary folder holding events.db (the demo data) and
// engine.ini with alias ABI (DRIVER SQLITE, PATH, plus `extraParams`); the
// program's session starts its engine on it while the object lives. Removed
// with it.
// The second form writes the alias with exactly `aliasParams` (another
// driver's database, which the caller provides) and builds the demo data
// through it, logging in with `login` when given.
class DemoDatabase {
 public:
  explicit DemoDatabase(const std::map<std::string, std::string>& extraParams = {});
  DemoDatabase(const std::map<std::string, std::string>& aliasParams, std::optional<engine::Credentials> login);
  ~DemoDatabase();
  DemoDatabase(const DemoDatabase&) = delete;
  DemoDatabase& operator=(const DemoDatabase&) = delete;

  const std::string& Folder() const { return alias_.folder(); }
  const std::string& IniPath() const { return alias_.iniPath(); }
  engine::EngineOptions Options() const { return alias_.options(); }
  // The SQLite file (empty for another driver).
  const std::string& DatabasePath() const { return database_; }
  // Runs `work` on a connection of an engine linked into the test (not the
  // program's session), e.g. to look at stored rows or to change the schema.
  void WithConnection(const std::function<void(engine::Connection&)>& work) const;

 private:
  void Build(const std::map<std::string, std::string>& aliasParams);

  testsupport::ScopedAlias alias_{"events-ui"};
  std::string database_;
  std::optional<engine::Credentials> login_;
  data::EngineFactory previousFactory_;
};

// A test with the demo database for the whole suite and a fresh TForm1 per
// test (made by CreateForm, so a test can change the setting first).
class FormTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void TearDown() override;
  ui::TForm1& CreateForm();
  ui::TForm1& Form() { return *form_; }
  // A component's widget by stored name; fails the test when missing.
  QWidget* Control(const std::string& name);
  // Shows the window and waits until it is active.
  void ShowAndActivate();

  static DemoDatabase* database_;
  std::unique_ptr<ui::TForm1> form_;
};

}  // namespace uitest
