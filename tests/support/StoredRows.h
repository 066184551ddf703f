// Reads a database directly, past the program and its engine, to see what
// was really stored: the SQLite file with SQLite itself, or the PostgreSQL
// database with libpq. Each statement opens a connection of its own, as
// another program would (the one under test may be writing right now).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace testsupport {

// A value bound to $1, $2 ...: an integer or a text.
using Param = std::variant<long long, std::string>;

// One way to reach the stored tables.
class Store {
 public:
  using Rows = std::vector<std::vector<std::optional<std::string>>>;
  virtual ~Store() = default;
  // One statement with its parameters bound; its rows as text.
  virtual Rows Query(const std::string& sql, const std::vector<Param>& params) const = 0;
  // One or more statements separated by semicolons, no parameters.
  virtual void Run(const std::string& script) const = 0;
};

class StoredRows {
 public:
  using Rows = Store::Rows;
  static StoredRows OfSqliteFile(std::string path);
  static StoredRows OfPostgresDatabase(std::string database);

  // Any statement; its rows as text (nullopt for NULL). Throws
  // std::runtime_error with the database's message when it fails.
  Rows Query(const std::string& sql, const std::vector<Param>& params = {}) const;
  // The first column of the first row; nullopt when there is no row or it is NULL.
  std::optional<std::string> Scalar(const std::string& sql, const std::vector<Param>& params = {}) const;
  // Runs statements that change data or tables (test set-up), several
  // separated by semicolons; throws as Query does.
  void Execute(const std::string& script) const;

  // The event database's tables:
  // The attendance rows as (RAZON, EAZON) pairs in that order.
  std::vector<std::pair<long long, long long>> Attendance() const;
  bool HasAttendance(long long razon, long long eazon) const;
  // The stored name of one participant; nullopt when there is no such row.
  std::optional<std::string> Name(long long razon) const;
  // The presenter (ELOADO) of one presentation; nullopt when it has none.
  std::optional<long long> Presenter(long long eazon) const;
  // The stored SZUL text ("YYYY-MM-DD") of one participant; nullopt when
  // there is no such row.
  std::optional<std::string> BirthDate(long long razon) const;
  long long Count(const std::string& table) const;

 private:
  explicit StoredRows(std::shared_ptr<const Store> store) : store_(std::move(store)) {}
  std::shared_ptr<const Store> store_;
};

}  // namespace testsupport
