// The engine linked into the admin command, one connection to an alias,
// and opening tables that may ask for a password.
#pragma once

#include <memory>
#include <string>

#include "engine/api.h"

namespace admin::cli {

class Session {
 public:
  // Connects to `alias`; with createDatabase, a database file that does not
  // exist yet is created empty.
  Session(const std::string& alias, bool createDatabase);

  engine::Connection& connection() { return *connection_; }
  // Opens a table; when it is protected, asks for its password once.
  std::unique_ptr<engine::Table> openTable(const std::string& name, bool readWrite);

 private:
  struct StopEngine {
    void operator()(engine::Engine* engine) const;
  };
  // Declared first: the connection goes before the engine stops.
  std::unique_ptr<engine::Engine, StopEngine> engine_;
  std::unique_ptr<engine::Connection> connection_;
};

}  // namespace admin::cli
