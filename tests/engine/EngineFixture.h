// A fresh, empty database per test, reached through an engine alias, for
// each driver under test (SQLite always; others when their server is set up).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/admin.h"
#include "engine/api.h"

namespace enginetest {

// A temporary folder removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void writeFile(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Points the engine at a configuration file for the lifetime of the object.
class ConfigFile {
 public:
  ConfigFile(const TempDir& dir, const std::string& content);
  ~ConfigFile();
};

std::vector<std::string> driversUnderTest();

class DriverTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;

  engine::Connection& db() { return *conn_; }
  std::string databaseFile() const { return dir_->path() + "/events.db"; }
  // A second, independent connection to the same database.
  std::unique_ptr<engine::Connection> connectAgain();
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true);
  void create(const engine::TableSpec& spec);
  void index(const engine::IndexSpec& spec);
  engine::Row insert(engine::Table& t, std::vector<engine::Value> values);
  // The values of column `column` in the order of a plain ORDER BY on the
  // given columns, ties broken by the row identity, asked of the database
  // directly (not through the engine).
  std::vector<std::string> directOrder(const std::string& table, const std::string& column,
                                       const std::string& orderBy);
  // Runs SQL on the database directly, as another program would.
  void directExec(const std::string& sql);

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<ConfigFile> config_;
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<engine::Connection> conn_;
};

engine::FieldDef field(const std::string& name, engine::FieldType type, int size = 0,
                       bool required = false);
std::string describe(const engine::Error& err);
std::string show(const engine::Value& v);

}  // namespace enginetest
