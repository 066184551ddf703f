// Starting the linked-in engine and connecting to an alias.
#include "commands/Session.h"

#include <stdexcept>

#include "admin/Admin.h"
#include "commands/Terminal.h"
#include "engine/admin.h"

namespace admin::cli {

Session::Session(const std::string& alias, bool createDatabase) {
  engine::Error err;
  engine_ = engine::startEngine(err);
  if (!engine_) throw EngineFailure(err);
  engine::Status status = createDatabase ? engine::connectCreating(*engine_, alias, nullptr, connection_, err)
                                         : engine_->connect(alias, nullptr, connection_, err);
  if (status != engine::Status::Ok) {
    EngineFailure failure(err);
    engine_->shutdown();
    delete engine_;
    throw failure;
  }
}

Session::~Session() {
  connection_.reset();
  engine_->shutdown();
  delete engine_;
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
