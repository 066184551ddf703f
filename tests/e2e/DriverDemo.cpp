/*
 * Prepares a database and its direct reader for the chosen driver, and for PostgreSQL also
 * replaces the session's login prompt until destruction. An empty pgDatabase_ marks the SQLite
 * case, which has no prompt or server database to undo.
 */
#include "DriverDemo.h"

#include <stdexcept>

#include "PgTestServer.h"
#include "data/Session.h"

namespace e2e {

DriverDemo::DriverDemo(const std::string& driver) {
  if (driver == "sqlite") {
    demo_ = std::make_unique<uitest::DemoDatabase>();
    stored_ = std::make_unique<StoredRows>(StoredRows::OfSqliteFile(demo_->DatabasePath()));
    return;
  }
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  pgDatabase_ = pgtest::uniqueName("events_e2e");
  server.createDatabase(pgDatabase_);
  demo_ = std::make_unique<uitest::DemoDatabase>(server.aliasParams(pgDatabase_),
                                                 engine::Credentials{server.user, server.password});
  stored_ = std::make_unique<StoredRows>(StoredRows::OfPostgresDatabase(pgDatabase_));
  // The login dialog, answered as the user would: the name as filled in, the password typed.
  data::Prompts prompts = data::Session::Instance().GetPrompts();
  // The password is captured by value because the prompt outlives the local server object.
  prompts.login = [password = server.password](const std::string&, std::string&, std::string& typed) {
    typed = password;
    return true;
  };
  data::Session::Instance().SetPrompts(std::move(prompts));
}

DriverDemo::~DriverDemo() {
  // The demo goes before its database is dropped, since PostgreSQL refuses to drop one that still
  // has sessions.
  demo_.reset();
  if (pgDatabase_.empty()) return;
  data::Prompts prompts = data::Session::Instance().GetPrompts();
  prompts.login = nullptr;
  data::Session::Instance().SetPrompts(std::move(prompts));
  std::string ignored;  // a database left behind goes with the throwaway server
  pgtest::PgServer::fromEnvironment().dropDatabase(pgDatabase_, ignored);
}

}  // namespace e2e
