// A SQLite database file in a private temporary folder, reached through an
// alias of a configuration file of its own (EVENTS_ENGINE_CONFIG).
#pragma once

#include <memory>
#include <string>

#include "TempAlias.h"
#include "admin/Admin.h"
#include "engine/admin.h"

class TempDatabase {
 public:
  TempDatabase() : alias_("events-admin"), dbPath_(alias_.file("test.db")) {
    alias_.addAlias("TEST", {{"DRIVER", "SQLITE"}, {"PATH", dbPath_}});
    engine::Error err;
    engine_ = engine::startEngine(err);
    if (!engine_) throw admin::EngineFailure(err);
    admin::check(engine::connectCreating(*engine_, "TEST", nullptr, connection_, err), err);
  }
  ~TempDatabase() {
    connection_.reset();
    engine_->shutdown();
    delete engine_;
  }

  engine::Connection& connection() { return *connection_; }
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true) {
    std::unique_ptr<engine::Table> out;
    engine::Error err;
    admin::check(connection_->openTable(table, readWrite, {}, out, err), err);
    return out;
  }
  const std::string& dir() const { return alias_.folder(); }
  const std::string& dbPath() const { return dbPath_; }

 private:
  testsupport::ScopedAlias alias_;
  std::string dbPath_;
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<engine::Connection> connection_;
};
