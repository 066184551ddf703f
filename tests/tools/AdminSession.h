// The admin command's session for tests: an engine started with the options
// given and one connection to an alias (a missing SQLite file is created),
// no password asked; both are closed at the end of its life. Failures throw
// admin::EngineFailure.
#pragma once

#include <memory>
#include <string>

#include "admin/AdminSession.h"

class AdminSession : public admin::AdminSession {
 public:
  explicit AdminSession(const engine::EngineOptions& options, const std::string& alias = "TEST")
      : admin::AdminSession(options, alias, true) {}

  // A table of the database, only read unless `readWrite`.
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = false) {
    return openTable(table, readWrite);
  }
};
