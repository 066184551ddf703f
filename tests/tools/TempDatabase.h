// A SQLite database file in a private temporary folder, reached through an
// alias of a configuration file of its own.
#pragma once

#include <memory>
#include <string>

#include "AdminSession.h"
#include "TempAlias.h"

class TempDatabase {
 public:
  TempDatabase() : alias_("events-admin"), dbPath_(alias_.file("test.db")) {
    alias_.addAlias("TEST", {{"DRIVER", "SQLITE"}, {"PATH", dbPath_}});
    session_ = std::make_unique<AdminSession>(alias_.options(), "TEST");
  }

  engine::Connection& connection() { return session_->connection(); }
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true) {
    return session_->open(table, readWrite);
  }
  const std::string& dir() const { return alias_.folder(); }
  const std::string& dbPath() const { return dbPath_; }

 private:
  testsupport::ScopedAlias alias_;
  std::string dbPath_;
  std::unique_ptr<AdminSession> session_;
};
