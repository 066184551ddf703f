#include "sqlite/RecordLocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/ascii.h"
#include "files/PrivateFiles.h"

namespace engine::sqlite {

namespace {
// Offsets stay below 2^62, far inside off_t.
constexpr std::uint64_t kOffsetRange = std::uint64_t{1} << 62;
constexpr std::uint64_t kInUseOffset = kOffsetRange;

bool setLock(int fd, std::uint64_t offset, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}
}  // namespace

std::uint64_t lockOffset(const std::string& table, const std::string& rowKey) {
  // FNV-1a: stable across processes and builds.
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
    h ^= 0xff;  // separator
    h *= 0x100000001b3ull;
  };
  mix(text::upperAscii(table));
  mix(rowKey);
  return h % kOffsetRange;
}

LockFile::~LockFile() { close(); }

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_.clear();
}

bool LockFile::open(Error& err) {
  if (fd_ >= 0) return true;
  std::string why;
  fd_ = files::openCompanionFile(path_, database_, O_RDWR | O_CREAT, why);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = files::openCompanionFile(path_, database_, O_RDONLY, why);
  if (fd_ < 0) {
    refused_ = errno == EPERM || errno == ELOOP;
    err.set(code::kIo, "Cannot open the lock file '" + path_ + "': " + why + ".");
    return false;
  }
  return true;
}

Status LockFile::lock(std::uint64_t offset, const std::string& table, Error& err) {
  if (auto it = held_.find(offset); it != held_.end()) {
    ++it->second;
    return Status::Ok;
  }
  if (!open(err)) return Status::Failed;
  if (!setLock(fd_, offset, F_WRLCK)) {
    if (errno == EAGAIN || errno == EACCES) {
      err.set(code::kRecordLocked, "Record locked by another user.");
      err.texts.push_back("Table: " + table);
    } else {
      err.set(code::kIo, std::string("Cannot lock the record: ") + std::strerror(errno) + ".");
    }
    return Status::Failed;
  }
  held_[offset] = 1;
  return Status::Ok;
}

void LockFile::unlock(std::uint64_t offset) {
  auto it = held_.find(offset);
  if (it == held_.end() || --it->second > 0) return;
  held_.erase(it);
  if (fd_ >= 0) setLock(fd_, offset, F_UNLCK);
}

Status LockFile::markInUse(Error& err) {
  Error notOpened;
  if (!open(notOpened)) {
    // A folder this user may only read has no lock file to mark; a file put
    // there in its place is refused.
    if (!refused_) return Status::Ok;
    err = std::move(notOpened);
    return Status::Failed;
  }
  if (setLock(fd_, kInUseOffset, F_RDLCK)) return Status::Ok;
  if (errno != EAGAIN && errno != EACCES) return Status::Ok;
  err.set(code::kConnectFailed, "The database is being restored from a backup; try again when that is done.");
  return Status::Failed;
}

ExclusiveUse::ExclusiveUse(const std::string& lockPath, const std::string& database) {
  std::string why;
  fd_ = files::openCompanionFile(lockPath, database, O_RDWR | O_CREAT, why);
  if (fd_ < 0) {
    error_ = "Cannot open the lock file '" + lockPath + "': " + why + ".";
    return;
  }
  held_ = setLock(fd_, kInUseOffset, F_WRLCK);
  if (!held_)
    error_ = errno == EAGAIN || errno == EACCES ? "A program has the database open."
                                                : std::string("Cannot lock the database: ") + std::strerror(errno) + ".";
}

ExclusiveUse::~ExclusiveUse() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine::sqlite
