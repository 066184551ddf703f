// The engine linked into the admin command and one connection to an alias,
// as the command, its tests and the benchmarks make them: the engine is
// started with the options given, a server that wants a login is asked for a
// password through a callback, and both end when the session does.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/api.h"

namespace admin {

// Asks for a secret (a password) after showing `prompt`.
using SecretPrompt = std::function<std::string(const std::string& prompt)>;

class AdminSession {
 public:
  // Starts an engine and connects to `alias` of the configuration the options
  // name; with createDatabase, a database file that does not exist yet is
  // created empty. A server that refuses the login without a password is
  // asked again with the alias's USER NAME (else PGUSER, else the account's
  // name) and the password `askSecret` gives, when there is one. Throws
  // EngineFailure.
  AdminSession(const engine::EngineOptions& options, const std::string& alias, bool createDatabase,
               SecretPrompt askSecret = {});
  // The same for an alias given whole (no configuration file read).
  AdminSession(const engine::EngineOptions& options, const engine::AliasConfig& alias, bool createDatabase,
               SecretPrompt askSecret = {});
  AdminSession(const AdminSession&) = delete;
  AdminSession& operator=(const AdminSession&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::Connection& connection() { return *connection_; }
  const engine::AliasConfig& alias() const { return alias_; }
  // Opens a table; when it is protected, asks for its password once (when
  // the session has a prompt). Throws EngineFailure.
  std::unique_ptr<engine::Table> openTable(const std::string& name, bool readWrite);

 private:
  void connect(bool createDatabase);

  SecretPrompt askSecret_;
  engine::AliasConfig alias_;
  // Declared before the connection: the connection goes before the engine.
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Connection> connection_;
};

}  // namespace admin
