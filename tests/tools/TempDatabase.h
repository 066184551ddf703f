// A SQLite database file in a private temporary folder, reached through an
// alias of a configuration file of its own (EVENTS_ENGINE_CONFIG).
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "admin/Admin.h"
#include "engine/admin.h"

class TempDatabase {
 public:
  TempDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "events-admin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    config_ = dir_ + "/engine.ini";
    dbPath_ = dir_ + "/test.db";
    setenv("EVENTS_ENGINE_CONFIG", config_.c_str(), 1);
    admin::writeAlias(config_, "TEST", {{"DRIVER", "SQLITE"}, {"PATH", dbPath_}});
    engine::Error err;
    engine_ = engine::startEngine(err);
    if (!engine_) throw admin::EngineFailure(err);
    admin::check(engine::connectCreating(*engine_, "TEST", nullptr, connection_, err), err);
  }
  ~TempDatabase() {
    connection_.reset();
    engine_->shutdown();
    delete engine_;
    std::filesystem::remove_all(dir_);
    unsetenv("EVENTS_ENGINE_CONFIG");
  }

  engine::Connection& connection() { return *connection_; }
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true) {
    std::unique_ptr<engine::Table> out;
    engine::Error err;
    admin::check(connection_->openTable(table, readWrite, {}, out, err), err);
    return out;
  }
  const std::string& dir() const { return dir_; }
  const std::string& dbPath() const { return dbPath_; }

 private:
  std::string dir_, config_, dbPath_;
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<engine::Connection> connection_;
};

// Direct reads of the database file, past the engine.
class SqliteReader {
 public:
  explicit SqliteReader(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~SqliteReader() { sqlite3_close(db_); }
  // The first column of the first row as text ("" for NULL).
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};
