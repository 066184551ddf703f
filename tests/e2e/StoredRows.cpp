/*
 * Runs SQL straight on the SQLite file. Each query opens its own connection and closes it on
 * return, so calls share no handle and a later call sees what was committed in between. The
 * database handle is declared before the statement: destruction runs in reverse, and sqlite3_close
 * refuses a connection with unfinalized statements.
 */
#include "StoredRows.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// SQLite can hand back a handle even when opening fails, so it gets its owner before the result is
// checked. Neither mode includes the create flag: a missing file is an error, not a new empty
// database.
Database Open(const std::string& path, bool write) {
  sqlite3* raw = nullptr;
  const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  sqlite3_busy_timeout(raw, 5000);  // the program may be writing right now
  return db;
}

Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  return Statement(raw);
}

}  // namespace

std::vector<std::pair<long long, long long>> StoredRows::Attendance() const {
  Database db = Open(path_, false);
  Statement statement = Prepare(db.get(), "SELECT RAZON, EAZON FROM THALLGAT ORDER BY RAZON, EAZON");
  std::vector<std::pair<long long, long long>> rows;
  while (sqlite3_step(statement.get()) == SQLITE_ROW)
    rows.emplace_back(sqlite3_column_int64(statement.get(), 0), sqlite3_column_int64(statement.get(), 1));
  return rows;
}

bool StoredRows::HasAttendance(long long razon, long long eazon) const {
  for (const auto& row : Attendance())
    if (row == std::make_pair(razon, eazon)) return true;
  return false;
}

std::optional<std::string> StoredRows::Name(long long razon) const {
  Database db = Open(path_, false);
  Statement statement = Prepare(db.get(), "SELECT NEV FROM TRESZTVEVO WHERE RAZON = ?");
  sqlite3_bind_int64(statement.get(), 1, razon);
  // No row gives nullopt, while a row whose name is NULL gives an empty string. The text belongs
  // to the statement, so it is copied before the statement is finalized.
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(statement.get(), 0);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

long long StoredRows::Count(const std::string& table) const {
  Database db = Open(path_, false);
  // Test code names only the three fixed tables here.
  Statement statement = Prepare(db.get(), "SELECT COUNT(*) FROM \"" + table + "\"");
  if (sqlite3_step(statement.get()) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db.get()));
  return sqlite3_column_int64(statement.get(), 0);
}

void StoredRows::Execute(const std::string& sql) const {
  Database db = Open(path_, true);
  char* message = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is copied first because SQLite's buffer must be freed before the throw leaves
    // the function.
    const std::string text = message ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

}  // namespace e2e
