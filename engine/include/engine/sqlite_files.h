// Maintenance of SQLite database files beside the engine (backup, restore,
// check): which files make up a database, the engine's SQL functions for
// other SQLite handles, and holding a file against every engine connection.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The files of an SQLite database: the file itself, then those SQLite and
// the engine keep beside it (-wal, -shm, -journal, the record-lock file).
std::vector<std::string> databaseFiles(const std::string& databaseFile);

// From now on every SQLite handle this process opens has the engine's SQL
// functions (events_fold), so that a database's expression indexes can be
// checked and written through it, and treats the file's schema as data
// (trusted_schema off, defensive mode on). False when SQLite refused.
bool addSqlFunctionsToNewSqliteHandles();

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
  struct Hold;
  std::unique_ptr<Hold> hold_;
};

}  // namespace engine
