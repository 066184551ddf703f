// events-admin password ALIAS TABLE: the new password comes from standard
// input or a prompt without echo, never from the command line.
#include <iostream>
#include <stdexcept>

#include "admin/AdminSession.h"
#include "admin/EngineFailure.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"

namespace admin::cli {

int passwordCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 2, 2, "password");
  AdminSession session(options, args[0], false, readSecret);
  std::string password = readSecret("New password for table " + args[1] + " (empty clears it): ");
  if (stdinIsTerminal() && readSecret("Repeat the password: ") != password)
    throw std::runtime_error("The passwords differ; nothing changed");
  engine::Error err;
  engine::Administration* administration = nullptr;
  check(engine::administrationOf(session.connection(), administration, err), err);
  check(administration->setTablePassword(args[1], password, err), err);
  std::cout << (password.empty() ? "Password protection removed from table " : "Password set for table ") << args[1]
            << "\n";
  return 0;
}

}  // namespace admin::cli
