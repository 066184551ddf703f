// Plain SQLite connections and new files beside a database, for the backup,
// restore and check of SQLite database files. No Qt here.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace admin::sqlitefiles {

// How long a connection waits for another program's lock before it fails.
constexpr int kBusyTimeoutMs = 5000;

// One plain SQLite connection with the engine's SQL functions; every
// failure is thrown as std::runtime_error naming the file.
class Handle {
 public:
  Handle(const std::string& path, int flags);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  // Every row of a statement without parameters, each column as text.
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  [[noreturn]] void fail(const std::string& what) const;

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Copies the whole database `from` (with what its -wal holds) into the
// connection `to`, through SQLite's backup interface. Busy or locked steps
// are tried again after a short wait. Throws std::runtime_error.
void copyDatabase(Handle& from, Handle& to, const std::function<void(int copied, int total)>& progress);

// Switches a copy to a rollback journal, so that it is one file.
void leaveWalMode(const std::string& path);

bool exists(const std::string& path);
std::string errnoText();

// A new, empty, owner-only file in the folder of `beside` (named after it),
// removed again unless keep() was called; its -wal, -shm and -journal are
// removed in any case.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& beside);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Leaves the file where it is when this object ends.
  void keep() { kept_ = true; }
  // Moves it to `target` (replacing what is there) once its data is on disk.
  void moveTo(const std::string& target);

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace admin::sqlitefiles
