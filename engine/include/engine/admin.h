// Entry points for programs that link the engine core directly (the admin
// command and the engine tests) instead of loading the engine library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/api.h"

struct sqlite3;

namespace engine {

namespace sqlite {
class ExclusiveUse;
}

// Starts the engine linked into this program with these options. Null with
// err filled when it cannot start. Destroying the engine shuts it down.
std::unique_ptr<Engine> startEngine(const EngineOptions& options, Error& err);

// Many new records for one table, sent the fastest way the driver has:
// PostgreSQL streams them with COPY FROM STDIN, SQLite runs one prepared
// INSERT per record. Meant to run inside a transaction of the connection, so
// that a refusal leaves nothing behind once the caller rolls back.
class BulkInsert {
 public:
  virtual ~BulkInsert() = default;
  // One record, all fields in table order (as for Table::insert); only the
  // fields chosen at the start are written, the others get the table's
  // defaults. Values are checked as Table::insert checks them before
  // anything is sent. SQLite reports the database's refusals here too.
  virtual Status add(const std::vector<Value>& values, Error& err) = 0;
  // Ends the load. PostgreSQL reports the server's refusals here;
  // refusedRecord() then gives the record's number (from 1) when the server
  // names it, else 0.
  virtual Status finish(Error& err) = 0;
  virtual std::int64_t refusedRecord() const = 0;
};

// Starts a bulk insert into `table` (open for writing) that writes the
// fields with these numbers, each at most once, none read-only.
Status startBulkInsert(Table& table, const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out,
                       Error& err);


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

// Like Engine::connect, but a file-based database that does not exist yet is
// created empty first (the folder must exist). Only for the admin command.
Status connectCreating(Engine& engine, const AliasConfig& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err);
Status connectCreating(Engine& engine, const std::string& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err);

// ---------------------------------------------------------------------------
// Maintenance of SQLite database files (backup, restore, check).

// The database file of an SQLite alias, as the engine resolves its PATH;
// empty when the alias uses another driver.
Status aliasDatabaseFile(const AliasConfig& alias, std::string& path, Error& err);

// The libpq connection keywords and values of a PostgreSQL alias, without a
// password (the engine never keeps one): for pg_dump and psql.
Status serverConnectionKeywords(const AliasConfig& alias, std::vector<std::pair<std::string, std::string>>& out,
                                Error& err);

// Adds the engine's SQL functions (events_fold) to a plain SQLite handle, so
// that its expression indexes can be checked and written. SQLITE_OK or an
// SQLite error code.
int registerSqlFunctions(sqlite3* db);

// Holds an SQLite database file against every engine connection: none was
// open on it when made, and none can open while it lives.
class ExclusiveDatabaseUse {
 public:
  explicit ExclusiveDatabaseUse(const std::string& databaseFile);
  ~ExclusiveDatabaseUse();
  ExclusiveDatabaseUse(const ExclusiveDatabaseUse&) = delete;
  ExclusiveDatabaseUse& operator=(const ExclusiveDatabaseUse&) = delete;
  bool held() const;
  // Why it is not held.
  const std::string& error() const;

 private:
  std::unique_ptr<sqlite::ExclusiveUse> use_;
};

// The record-lock file beside an SQLite database.
std::string lockFilePath(const std::string& databaseFile);

}  // namespace engine
