// An engine started in this process and one connection to an alias of the
// configuration EVENTS_ENGINE_CONFIG names, as the admin command makes them
// (a missing SQLite file is created); both are closed at the end of its
// life. Failures throw admin::EngineFailure.
#pragma once

#include <memory>
#include <string>

#include "admin/Admin.h"
#include "engine/admin.h"

class AdminSession {
 public:
  explicit AdminSession(const std::string& alias = "TEST") {
    engine::Error err;
    engine_ = engine::startEngine(err);
    if (!engine_) throw admin::EngineFailure(err);
    admin::check(engine::connectCreating(*engine_, alias, nullptr, connection_, err), err);
  }
  ~AdminSession() {
    connection_.reset();
    engine_->shutdown();
    delete engine_;
  }
  AdminSession(const AdminSession&) = delete;
  AdminSession& operator=(const AdminSession&) = delete;

  engine::Connection& connection() { return *connection_; }
  // A table of the database, only read unless `readWrite`.
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = false) {
    std::unique_ptr<engine::Table> out;
    engine::Error err;
    admin::check(connection_->openTable(table, readWrite, {}, out, err), err);
    return out;
  }

 private:
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<engine::Connection> connection_;
};
