/*
 * Creates files whose permission bits are corrected through the open descriptor, so the umask does
 * not decide them. A new database gets fixed owner-only bits, while a companion file derives its
 * bits from the database file.
 */
#include "files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine::files {

namespace {
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kReadWriteBits = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

// The umask may have taken bits away at creation: set them exactly.
bool settle(int fd, mode_t mode) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return (st.st_mode & 07777) == mode || fchmod(fd, mode) == 0;
}
}  // namespace

bool createOwnerOnlyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return false;
  const bool ok = settle(fd, kOwnerOnly);
  // close and unlink may overwrite errno, and the caller is promised the reason settle failed.
  const int saved = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    errno = saved;
  }
  return ok;
}

int openCompanionFile(const std::string& path, const std::string& database, int flags) {
  struct stat st {};
  const bool known = stat(database.c_str(), &st) == 0;
  // Execute and special bits are dropped: a database with mode 0755 gives its companion 0644.
  const mode_t mode = known ? (st.st_mode & kReadWriteBits) : kOwnerOnly;
  if (!(flags & O_CREAT)) return ::open(path.c_str(), flags | O_CLOEXEC);
  // O_EXCL makes an existing file fail with EEXIST, which separates it from one created here.
  int fd = ::open(path.c_str(), (flags | O_EXCL | O_CLOEXEC), mode);
  if (fd < 0 && errno == EEXIST) {
    fd = ::open(path.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
    // Another user's file keeps its bits (only its owner may change them).
    struct stat own {};
    if (fd >= 0 && (!known || fstat(fd, &own) != 0 || own.st_uid != geteuid())) return fd;
  }
  if (fd >= 0) settle(fd, mode);
  return fd;
}

}  // namespace engine::files
