/*
 * Keeps record locks as one-byte locks in a file, with a readable note about each holder next to
 * them. LockFile opens the file on first need, locks the record's byte, then claims a slot and
 * describes the holder there; unlock takes both back when the last use ends. The lock is what
 * counts and the slot only informs, so a slot that cannot be written never fails a lock.
 * listRecordLocks reads the slots through an open file of its own, and ExclusiveUse competes with
 * markInUse for a single byte.
 */
#include "sqlite/RecordLocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/ascii.h"
#include "files/PrivateFiles.h"

namespace engine::sqlite {

namespace {
// Offsets stay below 2^62, far inside off_t.
constexpr std::uint64_t kOffsetRange = std::uint64_t{1} << 62;
// lockOffset gives at most kOffsetRange - 1, so this byte can never be a record's. Locks may lie
// far beyond the end of the file and do not make it grow.
constexpr std::uint64_t kInUseOffset = kOffsetRange;

// Returns at once instead of waiting for a conflicting lock; on failure errno tells the caller
// whether it was a conflict (EAGAIN, EACCES) or something else.
bool setLock(int fd, std::uint64_t offset, short type) {
  // The zeroed l_pid is required: the system refuses OFD lock calls where it is not 0.
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds a lock on the byte.
bool lockedElsewhere(int fd, std::uint64_t offset) {
  struct flock fl{};
  // Asking about a write lock finds shared and exclusive holders alike. Nothing is taken, so a
  // read-only descriptor will do.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Holder slots: fixed places at the start of the file, each claimed by a
// lock on its own byte above the in-use mark.
constexpr int kSlots = 128;
constexpr std::size_t kSlotSize = 256;
constexpr std::uint64_t kSlotLockBase = kInUseOffset + 1;
constexpr char kSlotMagic[4] = {'E', 'V', 'L', '1'};
// Where each part lies in a slot: magic, record offset, since, process, then
// the texts, each NUL-padded to its width.
constexpr std::size_t kOffsetAt = 4, kSinceAt = 12, kPidAt = 20, kUserAt = 28, kHostAt = 60, kTableAt = 124,
                      kKeyAt = 188;
// The parts must stay adjacent and fill the slot: 28 + 32 = 60, 60 + 64 = 124, 124 + 64 = 188,
// which leaves 68 bytes for the key.
constexpr std::size_t kUserWidth = 32, kHostWidth = 64, kTableWidth = 64, kKeyWidth = kSlotSize - kKeyAt;

struct Slot {
  std::uint64_t offset = 0;
  common::LockHolder holder;
  std::string table, key;
};

// The slot must be zeroed beforehand: the text is copied without a terminator, and the limit of
// width - 1 leaves room for a NUL.
void putText(unsigned char* slot, std::size_t at, std::size_t width, const std::string& text) {
  const std::string shown = common::printable(text, width - 1);
  std::memcpy(slot + at, shown.data(), shown.size());
}

std::string getText(const unsigned char* slot, std::size_t at, std::size_t width) {
  const auto* begin = reinterpret_cast<const char*>(slot + at);
  // strnlen stops at the width, so a text without a NUL does not run on into the next part.
  return common::printable(std::string_view(begin, strnlen(begin, width)), width);
}

void writeSlot(int fd, int slot, const Slot& content) {
  unsigned char bytes[kSlotSize] = {};
  std::memcpy(bytes, kSlotMagic, sizeof kSlotMagic);
  std::memcpy(bytes + kOffsetAt, &content.offset, sizeof content.offset);
  std::memcpy(bytes + kSinceAt, &content.holder.since, sizeof content.holder.since);
  std::memcpy(bytes + kPidAt, &content.holder.pid, sizeof content.holder.pid);
  putText(bytes, kUserAt, kUserWidth, content.holder.user);
  putText(bytes, kHostAt, kHostWidth, content.holder.host);
  putText(bytes, kTableAt, kTableWidth, content.table);
  putText(bytes, kKeyAt, kKeyWidth, content.key);
  (void)!pwrite(fd, bytes, sizeof bytes, static_cast<off_t>(slot) * static_cast<off_t>(kSlotSize));
}

void clearSlot(int fd, int slot) {
  // Wiping the magic is enough, since readSlot turns down a slot without it; the old texts stay
  // until the slot is written again.
  const unsigned char none[sizeof kSlotMagic] = {};
  (void)!pwrite(fd, none, sizeof none, static_cast<off_t>(slot) * static_cast<off_t>(kSlotSize));
}

// The slot as written, when it is one and its holder still holds it.
bool readSlot(int fd, int slot, Slot& out) {
  unsigned char bytes[kSlotSize];
  const off_t at = static_cast<off_t>(slot) * static_cast<off_t>(kSlotSize);
  // The file is only as long as the highest slot written, so a short read simply means that there
  // is no such slot.
  if (pread(fd, bytes, sizeof bytes, at) != static_cast<ssize_t>(sizeof bytes)) return false;
  if (std::memcmp(bytes, kSlotMagic, sizeof kSlotMagic) != 0) return false;
  // Locks of the same open file are not reported, so a slot claimed through this very descriptor
  // reads as unheld.
  if (!lockedElsewhere(fd, kSlotLockBase + static_cast<std::uint64_t>(slot))) return false;
  std::memcpy(&out.offset, bytes + kOffsetAt, sizeof out.offset);
  std::memcpy(&out.holder.since, bytes + kSinceAt, sizeof out.holder.since);
  std::memcpy(&out.holder.pid, bytes + kPidAt, sizeof out.holder.pid);
  out.holder.user = getText(bytes, kUserAt, kUserWidth);
  out.holder.host = getText(bytes, kHostAt, kHostWidth);
  out.table = getText(bytes, kTableAt, kTableWidth);
  out.key = getText(bytes, kKeyAt, kKeyWidth);
  return true;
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
    // Without it, table "AB" with key "C" would hash like table "A" with key "BC".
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
  // With a read-only descriptor the shared in-use mark still works, but a record lock fails,
  // because a write lock needs a descriptor open for writing.
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = files::openCompanionFile(path_, database_, O_RDONLY, why);
  if (fd_ < 0) {
    refused_ = errno == EPERM || errno == ELOOP;
    err.set(code::kIo, "Cannot open the lock file '" + path_ + "': " + why + ".");
    return false;
  }
  return true;
}

Status LockFile::lock(std::uint64_t offset, const std::string& table, const std::string& key, Error& err) {
  if (auto it = held_.find(offset); it != held_.end()) {
    ++it->second.uses;
    return Status::Ok;
  }
  if (!open(err)) return Status::Failed;
  if (!setLock(fd_, offset, F_WRLCK)) {
    if (errno == EAGAIN || errno == EACCES) {
      err.set(code::kRecordLocked, "Record locked by another user.");
      Slot slot;
      for (int i = 0; i < kSlots; ++i) {
        if (readSlot(fd_, i, slot) && slot.offset == offset) {
          const std::string line = common::heldByLine(slot.holder, static_cast<std::int64_t>(std::time(nullptr)));
          if (!line.empty()) err.texts.push_back(line);
          break;
        }
      }
      err.texts.push_back("Table: " + table);
    } else {
      err.set(code::kIo, std::string("Cannot lock the record: ") + std::strerror(errno) + ".");
    }
    return Status::Failed;
  }
  // The entry must exist before noteHolder runs, which looks through held_ and stores the slot
  // number in it.
  held_[offset] = Held{1, -1};
  noteHolder(offset, table, key);
  return Status::Ok;
}

void LockFile::noteHolder(std::uint64_t offset, const std::string& table, const std::string& key) {
  // Slots this file holds already are its own: a lock on their byte would
  // succeed again, as locks of one open file never conflict.
  std::vector<bool> mine(kSlots, false);
  for (const auto& [at, held] : held_)
    if (held.slot >= 0) mine[static_cast<std::size_t>(held.slot)] = true;
  for (int i = 0; i < kSlots; ++i) {
    if (mine[static_cast<std::size_t>(i)] || !setLock(fd_, kSlotLockBase + static_cast<std::uint64_t>(i), F_WRLCK))
      continue;
    // Written only after the slot's byte is locked, so two processes cannot describe themselves in
    // the same slot.
    writeSlot(fd_, i, Slot{offset, common::thisProcess(), table, key});
    held_[offset].slot = i;
    return;
  }
}

void LockFile::unlock(std::uint64_t offset) {
  auto it = held_.find(offset);
  // An unknown offset is ignored. After two lock() calls the first unlock() only lowers the count
  // from 2 to 1.
  if (it == held_.end() || --it->second.uses > 0) return;
  const int slot = it->second.slot;
  held_.erase(it);
  if (fd_ < 0) return;
  setLock(fd_, offset, F_UNLCK);
  if (slot >= 0) {
    // Cleared while its byte is still locked; once that is released another process may claim the
    // slot, and the wipe would destroy its note.
    clearSlot(fd_, slot);
    setLock(fd_, kSlotLockBase + static_cast<std::uint64_t>(slot), F_UNLCK);
  }
}

Status listRecordLocks(const std::string& lockPath, std::vector<RecordLock>& out, Error& err) {
  out.clear();
  // A separate open file, so locks held by connections of this same process show up too. Closing
  // it leaves their locks alone, as OFD locks belong to the open file that took them.
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::Ok;
    err.set(code::kIo, "Cannot open the lock file '" + lockPath + "': " + std::strerror(errno) + ".");
    return Status::Failed;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err.set(code::kIo, "The lock file '" + lockPath + "' is not a regular file.");
    return Status::Failed;
  }
  Slot slot;
  for (int i = 0; i < kSlots; ++i) {
    // A slot counts only while its record is locked too.
    if (!readSlot(fd, i, slot) || !lockedElsewhere(fd, slot.offset)) continue;
    out.push_back(
        RecordLock{slot.table, slot.key, slot.holder.user, slot.holder.host, slot.holder.pid, slot.holder.since});
  }
  ::close(fd);
  return Status::Ok;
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
  // Shared locks do not conflict with each other, so many connections can hold the mark together;
  // only the write lock of ExclusiveUse stands against it.
  if (setLock(fd_, kInUseOffset, F_RDLCK)) return Status::Ok;
  // Only a conflict stops the connection; if the lock fails for another reason, it goes on without
  // the mark.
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
  // One shared mark anywhere is enough to make this fail. The descriptor stays open because the
  // lock lasts only as long as it does.
  held_ = setLock(fd_, kInUseOffset, F_WRLCK);
  if (!held_)
    error_ = errno == EAGAIN || errno == EACCES
                 ? "A program has the database open."
                 : std::string("Cannot lock the database: ") + std::strerror(errno) + ".";
}

ExclusiveUse::~ExclusiveUse() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine::sqlite
