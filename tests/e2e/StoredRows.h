// Reads the event database file directly with SQLite, past the program and
// its engine, to see what a user's actions really stored.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class StoredRows {
 public:
  explicit StoredRows(std::string databasePath) : path_(std::move(databasePath)) {}

  // The attendance rows as (RAZON, EAZON) pairs in that order.
  std::vector<std::pair<long long, long long>> Attendance() const;
  bool HasAttendance(long long razon, long long eazon) const;
  // The stored name of one participant; nullopt when there is no such row.
  std::optional<std::string> Name(long long razon) const;
  long long Count(const std::string& table) const;
  // Runs one statement that changes data (test set-up).
  void Execute(const std::string& sql) const;

 private:
  std::string path_;
};

}  // namespace e2e
