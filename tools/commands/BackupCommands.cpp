// events-admin backup ALIAS FILE [--force], restore ALIAS FILE [--allow-other-objects],
// extension
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "admin/Backup.h"
#include "admin/EngineFailure.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"
#include "engine/configuration.h"

namespace admin::cli {
namespace {

// The SQLite file of the alias; empty for a server database.
engine::AliasConfig aliasOf(const engine::EngineOptions& options, const std::string& alias) {
  engine::AliasConfig config;
  engine::Error err;
  check(engine::readAliasConfig(options.configFile, alias, config, err), err);
  return config;
}

// An empty path is how backup and restore recognise a server database, so both test for it before
// they touch a file.
std::string databaseFileOf(const engine::AliasConfig& alias) {
  std::string path;
  engine::Error err;
  check(engine::aliasDatabaseFile(alias, path, err), err);
  return path;
}

// Only builds the command as text for the user to run; no pg_dump is started here.
std::string pgDumpFor(const engine::AliasConfig& alias, const std::string& file) {
  std::vector<std::pair<std::string, std::string>> keywords;
  engine::Error err;
  check(engine::serverConnectionKeywords(alias, keywords, err), err);
  return pgDumpCommand(keywords, file);
}

// "\rBacking up: 42%" on a terminal; nothing when standard error is not one.
BackupProgress terminalProgress() {
  // An empty std::function stands for no progress at all, which keeps control characters out of
  // redirected output.
  if (!isatty(STDERR_FILENO)) return {};
  return [](int copied, int total) {
    // Guards the division below while the number of pages is not known.
    if (total <= 0) return;
    // The carriage return rewrites the same line, and the flush shows it at once. 100LL makes the
    // product 64 bits wide: with 30 million pages, 100 * copied would overflow an int. 1050 of
    // 2500 pages shows 42%.
    std::cerr << "\rBacking up: " << (100LL * copied / total) << "% of " << total << " pages" << std::flush;
    if (copied >= total) std::cerr << "\n";
  };
}

}  // namespace

int backupCommand(const engine::EngineOptions& options, const Args& args) {
  // The option may stand anywhere among the words. A misspelt one such as "--forse" is kept as a
  // plain word and so breaks the count that expectArgs demands.
  Args words;
  bool force = false;
  for (const auto& a : args) {
    if (a == "--force") force = true;
    else words.push_back(a);
  }
  expectArgs(words, 2, 2, "backup");
  const engine::AliasConfig alias = aliasOf(options, words[0]);
  const std::string database = databaseFileOf(alias);
  if (database.empty()) {
    std::cerr << "events-admin: alias " << words[0]
              << " is a PostgreSQL database; back it up on the server side with pg_dump (it asks for the "
                 "password):\n";
    // Only the command goes to standard output, and the explanation to standard error, so the
    // command can be captured alone. The exit code is 1 because no backup was made.
    std::cout << pgDumpFor(alias, words[1]) << "\n";
    return 1;
  }
  backupSqliteFile(database, words[1], force, terminalProgress());
  std::cout << "Backed up " << database << " to " << words[1] << "\n";
  return 0;
}

int restoreCommand(const engine::EngineOptions& options, const Args& given) {
  Args args;
  bool allowOtherObjects = false;
  for (const auto& a : given) {
    if (a == "--allow-other-objects") allowOtherObjects = true;
    else args.push_back(a);
  }
  expectArgs(args, 2, 2, "restore");
  const std::string database = databaseFileOf(aliasOf(options, args[0]));
  if (database.empty())
    throw std::runtime_error("Alias " + args[0] +
                             " is a PostgreSQL database; restore a pg_dump file with pg_restore on the server.");
  // The callback asks for a table's password by name when the restore needs one. The result names
  // the file that was replaced, or is empty when there is none to report.
  const std::string kept = restoreSqliteFile(
      database, args[1],
      [](const std::string& table) { return readSecret("Password for table " + table + " of the backup: "); },
      allowOtherObjects);
  std::cout << "Restored " << database << " from " << args[1] << "\n";
  if (!kept.empty()) {
    std::cout << "The replaced file is kept as " << kept;
    // A damaged database keeps its log: its rows are read only with it.
    for (const char* suffix : {"-wal", "-shm"})
      if (std::filesystem::exists(kept + suffix)) std::cout << ", with " << kept << suffix;
    std::cout << "\n";
  }
  return 0;
}

int extensionCommand(const engine::EngineOptions&, const Args& args) {
  expectArgs(args, 0, 0, "extension");
  // This link leads to the running program itself, however it was called and whatever the current
  // folder is.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // Goes from the program's folder to its parent, then down into lib: /opt/events/bin/events-admin
  // gives /opt/events/lib/events/events-fold.so.
  const std::filesystem::path library =
      (exe.parent_path().parent_path() / "lib/events/events-fold.so").lexically_normal();
  // The path is printed even if the file is missing; the message that follows refers to it, and
  // the exit code tells the two cases apart.
  std::cout << library.string() << "\n";
  if (!std::filesystem::exists(library)) {
    std::cerr << "events-admin: the extension is not installed there\n";
    return 1;
  }
  return 0;
}

}  // namespace admin::cli
