// Reads the event database directly, past the program and its engine, to see
// what a user's actions really stored: the SQLite file with SQLite itself, or
// the PostgreSQL database with libpq.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// One way to reach the stored tables: SQL with $1, $2 ... bound to integers.
class Store {
 public:
  using Rows = std::vector<std::vector<std::optional<std::string>>>;
  virtual ~Store() = default;
  virtual Rows Query(const std::string& sql, const std::vector<long long>& params) const = 0;
};

class StoredRows {
 public:
  static StoredRows OfSqliteFile(std::string path);
  static StoredRows OfPostgresDatabase(std::string database);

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
  // Runs one statement that changes data (test set-up).
  void Execute(const std::string& sql) const;

 private:
  explicit StoredRows(std::shared_ptr<const Store> store) : store_(std::move(store)) {}
  std::shared_ptr<const Store> store_;
};

}  // namespace e2e
