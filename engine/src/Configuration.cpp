// What an alias names (engine/configuration.h) and the maintenance of SQLite
// database files (engine/sqlite_files.h).
#include <sqlite3.h>

#include "DriverSource.h"
#include "config/Config.h"
#include "engine/ascii.h"
#include "engine/configuration.h"
#include "engine/sqlite_files.h"
#include "sqlite/RecordLocks.h"
#include "sqlite/SchemaAsData.h"
#include "sqlite/SqliteDriver.h"
#include "text/FoldSqlFunction.h"

namespace engine {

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
  // libpq knows which keywords it takes: the PostgreSQL driver asks it.
  std::unique_ptr<Driver> driver = makeDriver("POSTGRESQL", err);
  if (!driver) {
    if (err.code == 0) err.set(code::kDriverUnknown, "The PostgreSQL driver is not available.");
    return Status::Failed;
  }
  out = driver->clientKeywords(alias.params);
  driver->shutdown();
  return Status::Ok;
}

std::vector<std::string> databaseFiles(const std::string& databaseFile) {
  return {databaseFile, databaseFile + "-wal", databaseFile + "-shm", databaseFile + "-journal",
          sqlite::lockFilePath(databaseFile)};
}

namespace {
// SQLite's auto-extension entry point: called for every handle opened.
int addFunctions(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
  const int rc = sqlite::treatSchemaAsData(db);
  return rc == SQLITE_OK ? text::registerFoldFunction(db) : rc;
}
}  // namespace

bool addSqlFunctionsToNewSqliteHandles() {
  // SQLite keeps one entry per function, however often it is added.
  return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addFunctions)) == SQLITE_OK;
}

struct ExclusiveDatabaseUse::Hold {
  explicit Hold(const std::string& databaseFile) : use(sqlite::lockFilePath(databaseFile), databaseFile) {}
  sqlite::ExclusiveUse use;
};

ExclusiveDatabaseUse::ExclusiveDatabaseUse(const std::string& databaseFile)
    : hold_(std::make_unique<Hold>(databaseFile)) {}

ExclusiveDatabaseUse::~ExclusiveDatabaseUse() = default;

bool ExclusiveDatabaseUse::held() const { return hold_->use.held(); }

const std::string& ExclusiveDatabaseUse::error() const { return hold_->use.error(); }

}  // namespace engine
