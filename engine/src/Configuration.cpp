// One alias read whole and what it names (engine/configuration.h); the
// strict reader of the file itself is config/ConfigReader.cpp.
#include "engine/configuration.h"
#include "DriverSource.h"
#include "config/Config.h"
#include "engine/ascii.h"
#include "sqlite/SqliteDriver.h"

namespace engine {

// Reads an alias's settings and works out from them which SQLite file it names, or which keywords
// a PostgreSQL client connects with. Callers fill an AliasConfig first and pass it to the other
// two functions, which clear their output before anything can fail.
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
  // Ok with an empty path means that the alias names no SQLite file; a missing DRIVER also ends
  // here, as param gives an empty string.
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
    // An unknown name leaves the code at 0; a driver that failed to load keeps its own message.
    if (err.code == 0) err.set(code::kDriverUnknown, "The PostgreSQL driver is not available.");
    return Status::Failed;
  }
  out = driver->clientKeywords(alias.params);
  // The keywords are already in out, so this temporary driver can be closed.
  driver->shutdown();
  return Status::Ok;
}

}  // namespace engine
