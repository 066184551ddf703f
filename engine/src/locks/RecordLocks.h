// Record locks shared by every process using one database: OFD byte-range
// locks on a lock file beside it. A record maps to one byte, at a stable hash
// of (table, row identity). The lock belongs to the open file description, so
// two connections conflict even within one process, and the system drops it
// when the holding process ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/api.h"

namespace engine::locks {

std::uint64_t lockOffset(const std::string& table, const std::string& rowKey);

class LockFile {
 public:
  explicit LockFile(std::string path) : path_(std::move(path)) {}
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock, or counts one more use of a lock this file already holds.
  // kRecordLocked when another holder has it.
  Status lock(std::uint64_t offset, const std::string& table, Error& err);
  // Drops one use; the lock is released when none is left.
  void unlock(std::uint64_t offset);
  void close();

 private:
  bool open(Error& err);
  std::string path_;
  int fd_ = -1;
  std::map<std::uint64_t, int> held_;
};

}  // namespace engine::locks
