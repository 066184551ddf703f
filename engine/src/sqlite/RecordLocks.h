// Record locks shared by every process using one database: OFD byte-range
// locks on a lock file beside it. A record maps to one byte, at a stable hash
// of (table, row identity). The lock belongs to the open file description, so
// two connections conflict even within one process, and the system drops it
// when the holding process ends.
//
// One byte above the record range marks the database as in use: every
// connection holds a shared lock on it while open, and a restore of the file
// takes it exclusively, so neither can happen during the other.
//
// Who holds a record lock is written into the file by the holder: a slot of
// fixed size at the file's start (user, host, process, time, table, key),
// claimed by a lock on its own byte above the in-use mark, so a slot whose
// holder ended counts for nothing. Anyone who may write the file may write
// there too: a slot is read at its fixed size only and shown printable.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/LockHolder.h"
#include "engine/connection.h"

namespace engine::sqlite {

// The record-lock file beside an SQLite database.
inline std::string lockFilePath(const std::string& databaseFile) { return databaseFile + ".locks"; }

std::uint64_t lockOffset(const std::string& table, const std::string& rowKey);

class LockFile {
 public:
  // `database`: the file whose permissions a new lock file gets.
  LockFile(std::string path, std::string database) : path_(std::move(path)), database_(std::move(database)) {}
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock, or counts one more use of a lock this file already holds,
  // and writes who holds it (`key` names the record). kRecordLocked when
  // another holder has it, with a line naming that holder where it wrote one.
  Status lock(std::uint64_t offset, const std::string& table, const std::string& key, Error& err);
  // Drops one use; the lock is released when none is left.
  void unlock(std::uint64_t offset);
  // Marks the database as in use by this connection. Fails while a restore
  // holds it; succeeds without a mark when the lock file cannot be made
  // (a folder this user may only read); fails when a file there is refused
  // (a link, or another user's file).
  Status markInUse(Error& err);
  void close();

 private:
  bool open(Error& err);
  // Claims a free slot and writes this process into it (nothing when no
  // slot is free or the file cannot be written).
  void noteHolder(std::uint64_t offset, const std::string& table, const std::string& key);
  std::string path_;
  std::string database_;
  int fd_ = -1;
  bool refused_ = false;  // the last open found a file it may not use
  struct Held {
    int uses = 0;
    int slot = -1;  // -1: none written
  };
  std::map<std::uint64_t, Held> held_;
};

// The record locks held on the database of this lock file, as their holders
// wrote them; a file that does not exist holds none.
Status listRecordLocks(const std::string& lockPath, std::vector<RecordLock>& out, Error& err);

// Holds a database against every connection: none is open on it now, and
// none can open while the object lives.
class ExclusiveUse {
 public:
  ExclusiveUse(const std::string& lockPath, const std::string& database);
  ~ExclusiveUse();
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;
  // False: a connection has the database open, or the lock file cannot be
  // used (error() says which).
  bool held() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  std::string error_;
};

}  // namespace engine::sqlite
