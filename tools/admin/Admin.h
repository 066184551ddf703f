// The engine owner's tools: the engine configuration file, schema files, the
// demo database. Used by the events-admin command and by test fixtures that
// need a configured database. No Qt here.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/api.h"

namespace admin {

// A failure reported by the engine: the engine's code and its texts.
class EngineFailure : public std::runtime_error {
 public:
  explicit EngineFailure(const engine::Error& err);
  std::uint32_t code() const { return code_; }

 private:
  std::uint32_t code_;
};

// Throws EngineFailure unless the status is Ok.
void check(engine::Status status, const engine::Error& err);

// New rows for one table, each written with the engine's insert and its
// checks (the demo's data, a benchmark's generated rows). Throws
// EngineFailure when the table cannot be opened or a row is refused.
class RowWriter {
 public:
  RowWriter(engine::Connection& connection, const std::string& table);
  // Every field, in table order.
  void insert(const std::vector<engine::Value>& values);
  // The fields named; the others blank. Throws std::runtime_error for a
  // name the table does not have.
  void insertNamed(const std::vector<std::pair<const char*, engine::Value>>& named);

 private:
  std::unique_ptr<engine::Table> table_;
};

// ---------------------------------------------------------------------------
// Engine configuration (INI, one section per alias).

// EVENTS_ENGINE_CONFIG, else $XDG_CONFIG_HOME/events/engine.ini, else
// ~/.config/events/engine.ini.
std::string defaultConfigPath();

// $XDG_DATA_HOME/events/events.db, else ~/.local/share/events/events.db.
std::string defaultDemoDatabasePath();

// Creates or replaces the section `alias` (matched without regard to case),
// keeping every other section. Creates missing folders; the file gets mode
// 0600 and is replaced atomically. Throws std::runtime_error for names or
// values that the file cannot hold.
void writeAlias(const std::string& iniPath, const std::string& alias, const std::map<std::string, std::string>& params);

// The parameters of one alias as written in the file (keys as written);
// false when the file or the alias does not exist.
bool readAlias(const std::string& iniPath, const std::string& alias, std::map<std::string, std::string>& params);

// Keys whose values are secrets and are never shown.
bool isSecretKey(const std::string& key);

// ---------------------------------------------------------------------------
// Schema files. Line based; '#' starts a comment line:
//
//   table TRESZTVEVO
//     RAZON integer not null
//     NEV varchar(30)
//     primary key RAZON
//   index TRESZTVEVO_NEV_CI on TRESZTVEVO (NEV) case insensitive
//
// Field lines and the primary key line are indented under their table.
struct Schema {
  std::vector<engine::TableDefinition> tables;
  std::vector<engine::IndexDefinition> indexes;
};

// Throws std::runtime_error "line N: ..." on the first fault.
Schema parseSchema(const std::string& text);

// Creates the tables, then the indexes, in one transaction.
void applySchema(engine::Connection& connection, const Schema& schema);

// The demo database's schema (tools/schema/events.schema).
const char* demoSchemaText();

// The demo schema and its Hungarian data, in one transaction. Refuses when
// the database already holds one of the demo tables.
void buildDemo(engine::Connection& connection);

// Names of the demo tables, in creation order.
const std::vector<std::string>& demoTableNames();

}  // namespace admin
