/*
 * Runs SQL on the stored data through one of two Store implementations, SQLite or libpq, chosen by
 * the factory that made the StoredRows. A store keeps only a path or a database name; each
 * statement opens its own connection, which a unique_ptr closes even when an exception is thrown.
 * Both return values as text, so the helpers for the event tables convert numbers back with stoll.
 */
#include "StoredRows.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

#include "PgTestServer.h"

namespace testsupport {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, CloseDatabase>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  Rows Query(const std::string& sql, const std::vector<Param>& params) const override {
    SqliteDatabase db = open();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db.get()));
    // Declared after `db` and so destroyed before it: sqlite3_close() refuses to close while a
    // statement is still open.
    SqliteStatement statement(prepared);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite counts parameters from 1, so params[0] goes to index 1. It treats $1 and $2 as
      // names numbered by first appearance, so a statement must mention them in ascending order.
      const int at = static_cast<int>(i + 1);
      // Integers are bound as integers, not text, so that comparisons follow number rules.
      // SQLITE_TRANSIENT makes SQLite take its own copy of a text.
      if (const auto* number = std::get_if<long long>(&params[i])) sqlite3_bind_int64(prepared, at, *number);
      else sqlite3_bind_text(prepared, at, std::get<std::string>(params[i]).c_str(), -1, SQLITE_TRANSIENT);
    }
    Rows rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(prepared); ++c) {
        // Null stands for SQL NULL. The pointer lasts only until the next step, hence the copy
        // into a string.
        const unsigned char* text = sqlite3_column_text(prepared, c);
        row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
      }
    }
    // The loop also ends on an error such as a lock timeout; throwing then keeps a partial result
    // from passing as complete.
    if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.get()));
    return rows;
  }

  void Run(const std::string& script) const override {
    SqliteDatabase db = open();
    char* message = nullptr;
    // Stops at the first failing statement; those before it stay in effect unless the script
    // opened a transaction itself.
    if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // The text is copied before the message is freed.
      const std::string text = message ? message : sqlite3_errmsg(db.get());
      sqlite3_free(message);
      throw std::runtime_error(text);
    }
  }

 private:
  SqliteDatabase open() const {
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually returns a handle even when opening fails, so it is owned before the result is
    // checked.
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path_);
    // Waits up to 5 seconds for a lock that the program under test may hold.
    sqlite3_busy_timeout(raw, 5000);
    return db;
  }

  std::string path_;
};

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(std::string database) : database_(std::move(database)) {}
  Rows Query(const std::string& sql, const std::vector<Param>& params) const override {
    const Connection conn = connect();
    std::vector<std::string> texts;
    for (const Param& p : params)
      texts.push_back(std::holds_alternative<long long>(p) ? std::to_string(std::get<long long>(p))
                                                           : std::get<std::string>(p));
    // Collected only once `texts` is complete, since a growing vector moves its strings and would
    // leave earlier pointers dangling. The number 7 is sent as "7", and the server infers its
    // type.
    std::vector<const char*> values;
    for (const auto& t : texts) values.push_back(t.c_str());
    const Result result(PQexecParams(conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0),
                        &PQclear);
    expectSuccess(result.get());
    Rows rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      auto& row = rows.emplace_back();
      // PQgetvalue() gives an empty string for NULL, so only PQgetisnull() can tell the two apart.
      for (int c = 0; c < PQnfields(result.get()); ++c)
        row.push_back(PQgetisnull(result.get(), r, c) ? std::nullopt
                                                      : std::optional<std::string>(PQgetvalue(result.get(), r, c)));
    }
    return rows;
  }

  // PQexec, unlike PQexecParams, takes several statements in one string.
  void Run(const std::string& script) const override {
    // PostgreSQL runs the whole string as one transaction unless it contains transaction commands,
    // so a failure also undoes the earlier statements, unlike in SqliteStore.
    const Connection conn = connect();
    const Result result(PQexec(conn.get(), script.c_str()), &PQclear);
    expectSuccess(result.get());
  }

 private:
  using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
  using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

  Connection connect() const {
    // The settings are read for each connection, so the store follows an OwnServer that has
    // changed the variables meanwhile.
    Connection conn(pgtest::PgServer::fromEnvironment().connectAsUser(database_), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
  }
  static void expectSuccess(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw std::runtime_error(PQresultErrorMessage(result));
  }

  std::string database_;
};

}  // namespace

// Nothing is opened here; a missing file shows up as an exception from the first statement.
StoredRows StoredRows::OfSqliteFile(std::string path) {
  return StoredRows(std::make_shared<SqliteStore>(std::move(path)));
}

StoredRows StoredRows::OfPostgresDatabase(std::string database) {
  return StoredRows(std::make_shared<PostgresStore>(std::move(database)));
}

StoredRows::Rows StoredRows::Query(const std::string& sql, const std::vector<Param>& params) const {
  return store_->Query(sql, params);
}

std::optional<std::string> StoredRows::Scalar(const std::string& sql, const std::vector<Param>& params) const {
  const Rows rows = Query(sql, params);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return rows[0][0];
}

std::vector<std::pair<long long, long long>> StoredRows::Attendance() const {
  std::vector<std::pair<long long, long long>> pairs;
  for (const auto& row : store_->Query("SELECT \"RAZON\", \"EAZON\" FROM \"THALLGAT\" ORDER BY 1, 2", {}))
    pairs.emplace_back(std::stoll(*row[0]), std::stoll(*row[1]));
  return pairs;
}

bool StoredRows::HasAttendance(long long razon, long long eazon) const {
  for (const auto& row : Attendance())
    if (row == std::make_pair(razon, eazon)) return true;
  return false;
}

std::optional<std::string> StoredRows::Name(long long razon) const {
  const auto rows = store_->Query("SELECT \"NEV\" FROM \"TRESZTVEVO\" WHERE \"RAZON\" = $1", {razon});
  if (rows.empty()) return std::nullopt;
  // A stored NULL becomes "", which keeps it apart from the nullopt of a missing row.
  return rows[0][0].value_or("");
}

std::optional<long long> StoredRows::Presenter(long long eazon) const {
  const auto rows = store_->Query("SELECT \"ELOADO\" FROM \"TELOADAS\" WHERE \"EAZON\" = $1", {eazon});
  // Unlike in Name(), a missing row and a NULL give the same nullopt.
  if (rows.empty() || !rows[0][0]) return std::nullopt;
  return std::stoll(*rows[0][0]);
}

std::optional<std::string> StoredRows::BirthDate(long long razon) const {
  const auto rows = store_->Query("SELECT \"SZUL\" FROM \"TRESZTVEVO\" WHERE \"RAZON\" = $1", {razon});
  if (rows.empty()) return std::nullopt;
  return rows[0][0].value_or("");
}

// The name is quoted in the statement, so PostgreSQL matches its case exactly: "TRESZTVEVO" is
// found, "tresztvevo" is not.
long long StoredRows::Count(const std::string& table) const {
  // Test code names only the three fixed tables here.
  return std::stoll(*store_->Query("SELECT COUNT(*) FROM \"" + table + "\"", {}).at(0).at(0));
}

void StoredRows::Execute(const std::string& script) const { store_->Run(script); }

}  // namespace testsupport
