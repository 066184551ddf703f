// events-admin check ALIAS
#include <iostream>

#include "admin/AdminSession.h"
#include "admin/Check.h"
#include "admin/EngineFailure.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"
#include "engine/configuration.h"

namespace admin::cli {

int checkCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 1, 1, "check");
  AdminSession session(options, args[0], false, readSecret);
  std::string file;
  engine::Error err;
  check(engine::aliasDatabaseFile(session.alias(), file, err), err);
  // Holds the session by reference, so it can be used only while the session lives. Opening goes
  // through the session, which was given readSecret for passwords.
  const TableOpener open = [&](const std::string& name) { return session.openTable(name, false); };
  const CheckReport report = checkDatabase(session.connection(), file, open);
  const auto& findings = report.findings;

  for (const auto& line : findings) std::cout << line << "\n";
  // This line is a summary and is not counted as a finding; the exit code depends on findings
  // alone.
  if (report.attendance)
    std::cout << "THALLGAT: " << report.attendance->dangling.size() << " of " << report.attendance->rows
              << " rows with a key that has no row behind it\n";
  std::cout << (findings.empty() ? "No findings.\n" : std::to_string(findings.size()) + " findings.\n");
  // Exit code 1 means that the check ran and found something, so a script can react without
  // reading the text.
  return findings.empty() ? 0 : 1;
}

}  // namespace admin::cli
