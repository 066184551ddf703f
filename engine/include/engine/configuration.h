// The engine configuration as a program reads it: the strict reader of the
// file, one alias read whole, and what an alias names (an SQLite file, a
// server's connection keywords). Where the file lives: config_location.h.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace engine {

// One key of the configuration as written, with the line it stands on.
struct ConfigEntry {
  std::string key;
  std::string value;
  int line = 0;
};

// A section of the configuration (an alias); keys written before the first
// section header belong to a section named "". Headers that differ only in
// case are one section.
struct ConfigSection {
  std::string name;
  std::vector<ConfigEntry> entries;
};

// The longest line the configuration may hold, its line break not counted.
inline constexpr std::size_t kConfigMaxLine = 198;
// The longest section (alias) name: the INI parser keeps no more of it.
inline constexpr std::size_t kConfigMaxSectionName = 49;

// Reads the configuration file the way the engine reads it, strictly:
// kConfigMissing when it does not exist or cannot be read (also part-way),
// with the system's reason; kConfigInvalid when the path is a folder, and,
// naming the file and the line, for a line that does not parse, is longer
// than kConfigMaxLine, begins with white space (no continuation lines),
// holds a NUL, repeats a key of its section or names a secret key.
Status readConfigFile(const std::string& path, std::vector<ConfigSection>& out, Error& err);

// One alias of a configuration file, read as Engine::readAlias reads it.
Status readAliasConfig(const std::string& configFile, const std::string& alias, AliasConfig& out, Error& err);

// Keys whose values are secrets (PASSWORD, SSLPASSWORD, ...), matched
// without regard to case. They are never kept in the configuration: the
// engine asks for them when it connects.
bool isSecretConfigKey(const std::string& key);

// The database file of an SQLite alias, as the engine resolves its PATH;
// empty when the alias uses another driver.
Status aliasDatabaseFile(const AliasConfig& alias, std::string& path, Error& err);

// The libpq connection keywords and values of a PostgreSQL alias, without a
// password (the engine never keeps one): for pg_dump and psql.
Status serverConnectionKeywords(const AliasConfig& alias, std::vector<std::pair<std::string, std::string>>& out,
                                Error& err);

}  // namespace engine
