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

namespace {
// Hands back ini as well, because a caller may need its folder. The configuration path is asked
// for at each call, as no engine object is involved.
Status readAlias(const std::string& alias, config::IniFile& ini, std::map<std::string, std::string>& params,
                 Error& err) {
  if (config::readIniFile(config::configFilePath(), ini, err) != Status::Ok ||
      config::aliasSection(ini, alias, params, err) != Status::Ok)
    return Status::Failed;
  return Status::Ok;
}
}  // namespace

// Ok with an empty path means the alias does not use SQLite, a missing DRIVER included, so callers
// must test path as well as the status. A SQLite alias without PATH fails instead.
Status aliasDatabaseFile(const std::string& alias, std::string& path, Error& err) {
  path.clear();
  config::IniFile ini;
  std::map<std::string, std::string> params;
  if (readAlias(alias, ini, params, err) != Status::Ok) return Status::Failed;
  if (text::upperAscii(params["DRIVER"]) != "SQLITE") return Status::Ok;
  if (params["PATH"].empty()) {
    err.set(code::kConfigInvalid, "Alias '" + alias + "' gives no PATH of a database file.");
    return Status::Failed;
  }
  path = sqlite::databasePath(params["PATH"], ini.folder);
  return Status::Ok;
}

// Unlike in aliasDatabaseFile, an alias of another driver is an error here, and out is then left
// empty.
Status serverConnectionKeywords(const std::string& alias,
                                std::vector<std::pair<std::string, std::string>>& out, Error& err) {
  out.clear();
  config::IniFile ini;
  std::map<std::string, std::string> params;
  if (readAlias(alias, ini, params, err) != Status::Ok) return Status::Failed;
  if (text::upperAscii(params["DRIVER"]) != "POSTGRESQL") {
    err.set(code::kBadArgument, "Alias '" + alias + "' does not name a PostgreSQL database.");
    return Status::Failed;
  }
  out = pg::connectionKeywords(params, "");
  return Status::Ok;
}

int registerSqlFunctions(sqlite3* db) { return text::registerFoldFunction(db); }

// The suffix goes after the whole name, so "data.db" gives "data.db.locks" in the same folder.
std::string lockFilePath(const std::string& databaseFile) { return databaseFile + ".locks"; }

// No status comes out of construction, so callers ask held() before relying on the exclusive use,
// and error() for the reason.
ExclusiveDatabaseUse::ExclusiveDatabaseUse(const std::string& databaseFile)
    : use_(std::make_unique<sqlite::ExclusiveUse>(lockFilePath(databaseFile), databaseFile)) {}

// Defined here, where sqlite::ExclusiveUse is a complete type, as unique_ptr needs in order to
// delete it.
ExclusiveDatabaseUse::~ExclusiveDatabaseUse() = default;

bool ExclusiveDatabaseUse::held() const { return use_->held(); }

const std::string& ExclusiveDatabaseUse::error() const { return use_->error(); }

}  // namespace engine
