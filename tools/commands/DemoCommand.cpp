// events-admin demo ALIAS [--path FILE]: the demo database, and the alias
// pointing at it when the configuration does not have that alias yet.
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>

#include "admin/AdminSession.h"
#include "admin/Config.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"
#include "engine/ascii.h"
#include "engine/configuration.h"

namespace admin::cli {
namespace {

namespace fs = std::filesystem;

std::string valueOf(const std::map<std::string, std::string>& params, const char* key) {
  // A search by hand, because the map's own lookup would tell "driver" from "DRIVER". A missing
  // key gives an empty string.
  for (const auto& [k, v] : params)
    if (engine::text::equalsNoCase(k, key)) return v;
  return {};
}

// The database file of an SQLite alias as the engine resolves its PATH (a
// relative one against the configuration's folder); empty when the alias
// gives no PATH, which connecting then reports.
fs::path databaseFile(const engine::EngineOptions& options, const std::string& alias) {
  std::string path;
  engine::Error err;
  engine::AliasConfig config;
  // Returns an empty path on failure instead of throwing; the comparison in demoCommand then
  // counts as another database.
  if (engine::readAliasConfig(options.configFile, alias, config, err) != engine::Status::Ok ||
      engine::aliasDatabaseFile(config, path, err) != engine::Status::Ok)
    return {};
  return path;
}

bool holdsAll(engine::Connection& connection, const std::vector<std::string>& wanted) {
  std::vector<std::string> names;
  engine::Error err;
  check(connection.tableNames(names, err), err);
  // One missing name is enough for false, so a database with only some of the demo tables still
  // goes on to buildDemo.
  for (const auto& w : wanted) {
    bool found = false;
    for (const auto& n : names) found = found || engine::text::equalsNoCase(n, w);
    if (!found) return false;
  }
  return true;
}

}  // namespace

int demoCommand(const engine::EngineOptions& options, const Args& args) {
  std::string alias;
  std::string requestedPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--path") {
      // The increment steps onto the file name, so the loop does not see it again as a word of its
      // own.
      if (++i == args.size()) throw UsageError("--path needs a file name");
      // The user means a path relative to the current folder, but the engine resolves a relative
      // PATH against the configuration's folder, so an absolute one is stored. In /home/u,
      // "x/../demo.db" becomes /home/u/demo.db.
      requestedPath = fs::absolute(args[i]).lexically_normal().string();
    } else if (alias.empty() && args[i].rfind("--", 0) != 0) {
      alias = args[i];
    } else {
      throw UsageError("unexpected '" + args[i] + "'");
    }
  }
  if (alias.empty()) throw UsageError("demo needs an alias name");

  const std::string& config = options.configFile;
  std::map<std::string, std::string> params;
  // An existing alias is used as it is and not rewritten. A --path is then accepted only if it
  // names the same file; the comparison is of path text, so a symbolic link to that file counts as
  // different.
  if (readAlias(config, alias, params)) {
    bool sqlite = engine::text::equalsNoCase(valueOf(params, "DRIVER"), "SQLITE");
    if (!requestedPath.empty() && (!sqlite || databaseFile(options, alias) != fs::path(requestedPath)))
      throw std::runtime_error("Alias " + alias + " already exists in " + config +
                               " and points at another database; change it with 'events-admin alias set' "
                               "or choose another alias");
    // SQLite creates a missing database file but not its folders, so these must exist before the
    // session connects.
    if (sqlite) makeFolders(databaseFile(options, alias).parent_path());
  } else {
    std::string path = requestedPath.empty() ? defaultDemoDatabasePath() : requestedPath;
    // Folders come before the alias: if they cannot be made, the configuration does not gain an
    // alias that leads nowhere.
    makeFolders(fs::path(path).parent_path());
    writeAlias(config, alias, {{"DRIVER", "SQLITE"}, {"PATH", path}});
    std::cout << "Alias " << alias << " (" << path << ") written to " << config << "\n";
  }

  AdminSession session(options, alias, true, readSecret);
  // Makes a second run harmless to existing data: when all demo tables are there, it ends with
  // exit code 0 before buildDemo.
  if (holdsAll(session.connection(), demoTableNames())) {
    std::cout << "Alias " << alias << " already holds the demo tables; nothing changed\n";
    return 0;
  }
  buildDemo(session.connection());
  std::cout << "Demo database built in alias " << alias << "\n";
  return 0;
}

}  // namespace admin::cli
