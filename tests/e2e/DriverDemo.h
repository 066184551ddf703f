// The demo database for one driver under test, with alias ABI pointing at
// it: a SQLite file, or a fresh database on the PostgreSQL test server
// (dropped at the end) whose login the program's login dialog is answered
// with. What was stored is read past the program (StoredRows).
#pragma once

#include <memory>
#include <string>

#include "StoredRows.h"
#include "TestSupport.h"

namespace e2e {

using testsupport::StoredRows;

class DriverDemo {
 public:
  // "sqlite" or "postgresql"; the PostgreSQL server must be available.
  explicit DriverDemo(const std::string& driver);
  ~DriverDemo();
  DriverDemo(const DriverDemo&) = delete;
  DriverDemo& operator=(const DriverDemo&) = delete;

  const StoredRows& Stored() const { return *stored_; }
  // The PostgreSQL database's name (empty for SQLite).
  const std::string& PostgresDatabase() const { return pgDatabase_; }

 private:
  std::string pgDatabase_;
  std::unique_ptr<uitest::DemoDatabase> demo_;
  std::unique_ptr<StoredRows> stored_;
};

}  // namespace e2e
