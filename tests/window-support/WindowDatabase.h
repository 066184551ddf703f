// The database a window test opens under alias ABI, on either driver: a
// SQLite file in a folder of its own, or a fresh database on the PostgreSQL
// test server (dropped with the object). It holds the demo, or the tables
// and rows a test gives. What it stored is read past the program (Stored());
// a connection of the test's own and another user's record lock come from an
// admin session of the test's own (an engine linked into the test), made in
// one place (Session).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StoredRows.h"
#include "TempAlias.h"
#include "admin/AdminSession.h"
#include "admin/Schema.h"
#include "engine/api.h"

namespace uitest {

enum class Driver { Sqlite, Postgresql };

// "sqlite" or "postgresql", as a test parameter names the driver.
Driver DriverNamed(const std::string& name);

// Rows for one table: the fields named, each row's values in that order;
// the table's other fields stay blank.
struct TableRows {
  std::string table;
  std::vector<std::string> fields;
  std::vector<std::vector<engine::Value>> rows;
};

// The demo database's tables and indexes, without rows.
admin::Schema DemoSchema();

// Another user of the database, holding a record lock until it goes.
class OtherUserLock {
 public:
  virtual ~OtherUserLock() = default;
};

class WindowDatabase {
 public:
  // The demo schema with its data. `extraParams` go into the SQLite alias;
  // with a "USER NAME" the demo is built logged in as demo/demo.
  static std::unique_ptr<WindowDatabase> Demo(Driver driver = Driver::Sqlite,
                                              const testsupport::AliasParams& extraParams = {});
  // The tables and indexes of `schema` holding `rows` (written through the
  // engine, so that its indexes see its own functions, in one transaction).
  static std::unique_ptr<WindowDatabase> WithRows(Driver driver, const admin::Schema& schema,
                                                  const std::vector<TableRows>& rows = {});
  ~WindowDatabase();
  WindowDatabase(const WindowDatabase&) = delete;
  WindowDatabase& operator=(const WindowDatabase&) = delete;

  Driver driver() const { return driver_; }
  const std::string& IniPath() const { return alias_.iniPath(); }
  // <folder>/<name> in the database's own folder.
  std::string File(const std::string& name) const { return alias_.file(name); }
  // The SQLite file (empty for PostgreSQL).
  const std::string& DatabasePath() const { return sqlitePath_; }
  // The PostgreSQL database's name (empty for SQLite).
  const std::string& PostgresName() const { return pgDatabase_; }
  // The login the program's login dialog is answered with, when the alias asks for one.
  const std::optional<engine::Credentials>& Login() const { return login_; }
  const testsupport::StoredRows& Stored() const { return *stored_; }
  // Options for an engine that reads this database's configuration.
  engine::EngineOptions Options() const { return alias_.options(); }

  // Another alias in the same configuration (a copy of the file, say).
  void AddAlias(const std::string& alias, const testsupport::AliasParams& params) const;
  // Replaces every row of each table named with the rows given, in one transaction.
  void Replace(const std::vector<TableRows>& tables) const;
  // Runs `work` on a connection of an engine linked into the test (not the
  // program's session), e.g. to change the schema.
  void WithConnection(const std::function<void(engine::Connection&)>& work) const;
  // Another user locks the record of `table` with this primary key, as an
  // edit in another program would, until the result goes.
  std::unique_ptr<OtherUserLock> LockAsOtherUser(const std::string& table, const std::vector<engine::Value>& key) const;

 private:
  class EngineLock;

  explicit WindowDatabase(Driver driver, const testsupport::AliasParams& extraParams = {});
  // An engine on this database's configuration and a connection through
  // alias ABI, with the program's login (creating: an SQLite file is made).
  std::unique_ptr<admin::AdminSession> Session(bool creating) const;
  // Creates the database through alias ABI, then fills it.
  void Build(const std::function<void(engine::Connection&)>& fill) const;

  Driver driver_;
  testsupport::ScopedAlias alias_{"events-window"};
  std::string sqlitePath_, pgDatabase_;
  std::optional<engine::Credentials> login_;
  std::unique_ptr<testsupport::StoredRows> stored_;
};

}  // namespace uitest
