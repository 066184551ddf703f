// One SQLite database handle with its prepared-statement cache and its
// record-lock file, shared by a connection and the tables opened through it.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/StatementObserver.h"
#include "engine/engine.h"
#include "sqlite/RecordLocks.h"
#include "sqlite/SqliteDialect.h"

namespace engine::sqlite {

class Core {
 public:
  Core(sqlite3* db, std::string path, bool writable);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }
  // Why a file that the user may write is only read (empty otherwise).
  const std::vector<std::string>& readOnlyReason() const { return readOnlyReason_; }
  void setReadOnlyReason(std::vector<std::string> texts) { readOnlyReason_ = std::move(texts); }
  bool closed() const { return db_ == nullptr; }
  sqlite3* db() const { return db_; }
  LockFile& lockFile() { return lockFile_; }
  const sql::SqlDialect& dialect() const { return dialect_; }
  void observeStatements(common::StatementObserver observer) { observer_ = std::move(observer); }
  // A statement that runs long (a large table, a trigger of the file's own)
  // calls `activity` about every 25 ms, as a wait for a server does; GiveUp
  // interrupts it, and it fails as cancelled with nothing of it written.
  void reportActivity(std::function<WaitAnswer()> activity);
  void close();

  // Runs a statement; `row` is called per result row and returns false to
  // stop early. The statement is cached by its text.
  Status query(const std::string& sql, const std::vector<Value>& params, const std::function<bool(sqlite3_stmt*)>& row,
               Error& err);
  Status query(const sql::SqlBuilder& q, const std::function<bool(sqlite3_stmt*)>& row, Error& err) {
    return query(q.sql(), q.params(), row, err);
  }
  // Runs a statement without result rows; `changes` gets the rows touched.
  Status execute(const std::string& sql, const std::vector<Value>& params, Error& err, int* changes = nullptr);

  // kIo error with our wording plus SQLite's own text.
  void fail(Error& err, const std::string& what) const;
  // Fails with kInternal when the engine was shut down.
  bool usable(Error& err) const;

 private:
  sqlite3_stmt* prepare(const std::string& sql, Error& err);
  // Runs one step of `stmt` with the progress handler armed.
  int step(sqlite3_stmt* stmt);
  static int progress(void* core) noexcept;
  // The failure of a step that did not end with SQLITE_DONE.
  void failStep(Error& err, const std::string& what) const;
  sqlite3* db_;
  std::string path_;
  bool writable_;
  std::vector<std::string> readOnlyReason_;
  common::StatementObserver observer_;
  SqliteDialect dialect_;
  std::map<std::string, sqlite3_stmt*> cache_;
  LockFile lockFile_;
  std::function<WaitAnswer()> activity_;
  std::chrono::steady_clock::time_point lastActivity_;
  bool stepping_ = false;  // a request is under way (the hook must not start another)
  bool gaveUp_ = false;    // the hook answered GiveUp during this step
};

void bindValue(sqlite3_stmt* stmt, int index, const Value& v);
// Reads a column as the value of a field of this type (see api.h).
Value columnValue(sqlite3_stmt* stmt, int column, FieldType type);

}  // namespace engine::sqlite
