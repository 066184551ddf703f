// Starting the linked-in engine and connecting to an alias.
#include "admin/AdminSession.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "admin/Config.h"
#include "admin/EngineFailure.h"
#include "engine/linked.h"

namespace admin {

namespace {

// PGUSER, else the name of the account running the command.
std::string defaultUserName() {
  // An empty PGUSER counts as unset.
  if (const char* user = std::getenv("PGUSER"); user && *user) return user;
  // The effective user id decides, so under sudo this is the target account; an id with no passwd
  // entry gives an empty name.
  const passwd* account = getpwuid(geteuid());
  return account ? account->pw_name : "";
}

// Turns a null result into an exception, so the constructors can call it in their initialiser
// lists and engine_ is never null in a finished session.
std::unique_ptr<engine::Engine> started(const engine::EngineOptions& options) {
  engine::Error err;
  std::unique_ptr<engine::Engine> engine = engine::startEngine(options, err);
  if (!engine) throw EngineFailure(err);
  return engine;
}

}  // namespace

// The running engine reads the alias, so engine_ has to be started before the body can fill alias_
// and connect.
AdminSession::AdminSession(const engine::EngineOptions& options, const std::string& alias, bool createDatabase,
                           SecretPrompt askSecret)
    : askSecret_(std::move(askSecret)), engine_(started(options)) {
  engine::Error err;
  check(engine_->readAlias(alias, alias_, err), err);
  connect(createDatabase);
}

AdminSession::AdminSession(const engine::EngineOptions& options, const engine::AliasConfig& alias, bool createDatabase,
                           SecretPrompt askSecret)
    : askSecret_(std::move(askSecret)), alias_(alias), engine_(started(options)) {
  connect(createDatabase);
}

void AdminSession::connect(bool createDatabase) {
  engine::Error err;
  auto connect = [&](const engine::Credentials* credentials) {
    return createDatabase ? engine::connectCreating(*engine_, alias_, credentials, connection_, err)
                          : engine_->connect(alias_, credentials, connection_, err);
  };
  engine::Status status = connect(nullptr);
  // Only a refused login leads to a second try; any other failure, or a session without a prompt,
  // goes on to check() with the first error.
  if (status == engine::Status::Failed && err.code == engine::code::kLoginFailed && askSecret_) {
    engine::Credentials credentials;
    const auto userName = alias_.params.find("USER NAME");
    credentials.userName = userName != alias_.params.end() ? userName->second : defaultUserName();
    credentials.password = askSecret_("Password for " + alias_.name + ": ");
    // There is no loop: a second refusal ends in check() with the new status.
    status = connect(&credentials);
  }
  check(status, err);
}

std::unique_ptr<engine::Table> AdminSession::openTable(const std::string& name, bool readWrite) {
  std::unique_ptr<engine::Table> table;
  engine::Error err;
  engine::Status status = connection_->openTable(name, readWrite, {}, table, err);
  if (status == engine::Status::PasswordRequired && askSecret_) {
    std::string password = askSecret_("Password for table " + name + ": ");
    // Asked for once only; the result of this second try goes straight to check().
    status = connection_->openTable(name, readWrite, {password}, table, err);
  }
  check(status, err);
  return table;
}

}  // namespace admin
