// Entry points for the admin command's maintenance of SQLite files.
#include <sqlite3.h>

#include "config/Config.h"
#include "engine/admin.h"
#include "engine/ascii.h"
#include "sqlite/RecordLocks.h"
#include "pg/PgDriver.h"
#include "sqlite/SqliteDriver.h"
#include "text/FoldSqlFunction.h"

namespace engine {

// Serves maintenance work on an alias: it reads the settings, finds the SQLite file or the
// PostgreSQL keywords, and holds a database file for exclusive use. The path from
// aliasDatabaseFile can go on to ExclusiveDatabaseUse, which derives the lock file's name from it.
Status readAliasConfig(const std::string& configFile, const std::string& alias, AliasConfig& out, Error& err) {
  return config::readAliasConfig(configFile, alias, out, err);
}

namespace {
std::string param(const AliasConfig& alias, const char* key) {
  auto it = alias.params.find(key);
  return it == alias.params.end() ? std::string() : it->second;
}
}  // namespace

Status aliasDatabaseFile(const AliasConfig& alias, std::string& path, Error& err) {
  path.clear();
  // An alias of another driver is no error: the caller gets Ok and an empty path, and must test
  // for that before using it.
  if (text::upperAscii(param(alias, "DRIVER")) != "SQLITE") return Status::Ok;
  if (param(alias, "PATH").empty()) {
    err.set(code::kConfigInvalid, "Alias '" + alias.name + "' gives no PATH of a database file.");
    return Status::Failed;
  }
  path = sqlite::databasePath(param(alias, "PATH"), alias.configFolder);
  return Status::Ok;
}

Status serverConnectionKeywords(const AliasConfig& alias, std::vector<std::pair<std::string, std::string>>& out,
                                Error& err) {
  out.clear();
  if (text::upperAscii(param(alias, "DRIVER")) != "POSTGRESQL") {
    err.set(code::kBadArgument, "Alias '" + alias.name + "' does not name a PostgreSQL database.");
    return Status::Failed;
  }
  out = pg::connectionKeywords(alias.params, "");
  return Status::Ok;
}

int registerSqlFunctions(sqlite3* db) { return text::registerFoldFunction(db); }

// The suffix follows the whole name, so data.db gives data.db.locks in the same folder.
std::string lockFilePath(const std::string& databaseFile) { return databaseFile + ".locks"; }

// Construction returns no status: ask held() before relying on exclusive use, and error() for the
// reason.
ExclusiveDatabaseUse::ExclusiveDatabaseUse(const std::string& databaseFile)
    : use_(std::make_unique<sqlite::ExclusiveUse>(lockFilePath(databaseFile), databaseFile)) {}

// Defined here, where sqlite::ExclusiveUse is a complete type, as unique_ptr needs to delete it.
ExclusiveDatabaseUse::~ExclusiveDatabaseUse() = default;

bool ExclusiveDatabaseUse::held() const { return use_->held(); }

const std::string& ExclusiveDatabaseUse::error() const { return use_->error(); }

}  // namespace engine
