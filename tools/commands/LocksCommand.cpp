// events-admin locks ALIAS: every record lock held on the database, with
// its holder; events-admin upgrade ALIAS: what an older database lacks.
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "admin/AdminSession.h"
#include "admin/EngineFailure.h"
#include "admin/Printable.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"

namespace admin::cli {
namespace {

// Turns seconds since the epoch into the local date and time of the machine running the command.
// Zero, a negative number or a time that localtime_r cannot convert shows as a dash.
std::string sinceText(std::int64_t since) {
  if (since <= 0) return "-";
  const auto at = static_cast<std::time_t>(since);
  std::tm when{};
  if (!localtime_r(&at, &when)) return "-";
  // The format gives 19 characters for a four-digit year, plus the closing null.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &when);
  return text;
}

// The dash keeps an empty value visible as a column of its own.
std::string orDash(const std::string& text) { return text.empty() ? "-" : printableText(text); }

}  // namespace

int locksCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 1, 1, "locks");
  AdminSession session(options, args[0], false, readSecret);
  std::vector<engine::RecordLock> locks;
  engine::Error err;
  check(session.connection().recordLocks(locks, err), err);
  if (locks.empty()) {
    std::cout << "No record is locked.\n";
    return 0;
  }
  std::cout << std::left << std::setw(16) << "TABLE" << " " << std::setw(24) << "KEY" << " " << std::setw(12) << "USER"
            << " " << std::setw(20) << "HOST" << " SINCE\n";
  for (const engine::RecordLock& lock : locks) {
    std::ostringstream line;
    // setw holds for the next output only and is repeated for each value, while left stays in
    // force. The widths must match those of the heading. They are minimums: a key longer than 24
    // characters is printed whole and pushes the rest of its row to the right.
    line << std::left << std::setw(16) << orDash(lock.table) << " " << std::setw(24) << orDash(lock.key) << " "
         << std::setw(12) << orDash(lock.user) << " " << std::setw(20) << orDash(lock.host) << " "
         << sinceText(lock.since);
    std::cout << line.str() << "\n";
  }
  return 0;
}

int upgradeCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 1, 1, "upgrade");
  AdminSession session(options, args[0], false, readSecret);
  std::vector<std::string> tables;
  engine::Error err;
  engine::Administration* administration = nullptr;
  check(engine::administrationOf(session.connection(), administration, err), err);
  check(administration->installChangeNotices(tables, err), err);
  // The list is what installChangeNotices reports back; an empty one is a success with nothing
  // done.
  if (tables.empty()) std::cout << "Nothing to upgrade: every table tells other users of its changes.\n";
  for (const std::string& table : tables)
    std::cout << "Table " << printableText(table) << " now tells other users of its changes.\n";
  return 0;
}

}  // namespace admin::cli
