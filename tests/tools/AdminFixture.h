// A SQLite database file in a private temporary folder, reached through alias
// TEST of a configuration file of its own, and the admin command's session on
// it (the file is created; no password asked). Failures throw
// admin::EngineFailure.
#pragma once

#include <memory>
#include <string>

#include "TempAlias.h"
#include "admin/AdminSession.h"

namespace admintest {

class AdminFixture {
 public:
  AdminFixture() : alias_("events-admin"), dbPath_(alias_.file("test.db")) {
    alias_.addAlias("TEST", {{"DRIVER", "SQLITE"}, {"PATH", dbPath_}});
    session_ = std::make_unique<admin::AdminSession>(alias_.options(), "TEST", true);
  }

  engine::Connection& connection() { return session_->connection(); }
  // A table of the database, read and written unless `readWrite` is false.
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true) {
    return session_->openTable(table, readWrite);
  }
  const std::string& dir() const { return alias_.folder(); }
  const std::string& dbPath() const { return dbPath_; }

 private:
  testsupport::ScopedAlias alias_;
  std::string dbPath_;
  std::unique_ptr<admin::AdminSession> session_;
};

}  // namespace admintest
