// Starting the linked-in engine and connecting to an alias.
#include "commands/Session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "admin/Admin.h"
#include "commands/Terminal.h"
#include "engine/admin.h"

namespace admin::cli {

namespace {
// PGUSER, else the name of the account running the command.
std::string defaultUserName() {
  if (const char* user = std::getenv("PGUSER"); user && *user) return user;
  const passwd* account = getpwuid(geteuid());
  return account ? account->pw_name : "";
}
}  // namespace

Session::Session(const std::string& alias, bool createDatabase) {
  engine::Error err;
  engine_.reset(engine::startEngine(err));
  if (!engine_) throw EngineFailure(err);
  engine::AliasConfig config;
  check(engine_->readAlias(alias, config, err), err);
  auto connect = [&](const engine::Credentials* credentials) {
    return createDatabase ? engine::connectCreating(*engine_, config, credentials, connection_, err)
                          : engine_->connect(config, credentials, connection_, err);
  };
  engine::Status status = connect(nullptr);
  // A server that wants a login: the user name of the alias (or the one the
  // server's client library takes by default), the password asked for.
  if (status == engine::Status::Failed && err.code == engine::code::kLoginFailed) {
    engine::Credentials credentials;
    const auto userName = config.params.find("USER NAME");
    credentials.userName = userName != config.params.end() ? userName->second : defaultUserName();
    credentials.password = readSecret("Password for " + alias + ": ");
    status = connect(&credentials);
  }
  check(status, err);
}

void Session::StopEngine::operator()(engine::Engine* engine) const {
  engine->shutdown();
  delete engine;
}

std::unique_ptr<engine::Table> Session::openTable(const std::string& name, bool readWrite) {
  std::unique_ptr<engine::Table> table;
  engine::Error err;
  engine::Status status = connection_->openTable(name, readWrite, {}, table, err);
  if (status == engine::Status::PasswordRequired) {
    std::string password = readSecret("Password for table " + name + ": ");
    status = connection_->openTable(name, readWrite, {password}, table, err);
  }
  check(status, err);
  return table;
}

}  // namespace admin::cli
