#include "files/PrivateFiles.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/FileText.h"

namespace engine::files {

namespace {
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kReadWriteBits = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
// No link is followed, no terminal taken over, and a FIFO put there does
// not make the open wait for a writer.
constexpr int kSafeOpen = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

// The umask may have taken bits away at creation: set them exactly.
bool settle(int fd, mode_t mode) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return false;
  return (st.st_mode & 07777) == mode || fchmod(fd, mode) == 0;
}

std::string userName(uid_t uid) {
  struct passwd pw{};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "user " + std::to_string(uid);
}

std::string problemOf(const struct stat& st, bool ownerFits) {
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which is not followed";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_nlink != 1) return "it is a regular file with more than one name (a hard link)";
  if (!ownerFits) return "it belongs to " + userName(st.st_uid) + ", not to the database's owner or group";
  return "";
}

std::string groupName(gid_t gid) {
  struct group gr{};
  struct group* found = nullptr;
  char buffer[1024];
  if (getgrgid_r(gid, &gr, buffer, sizeof buffer, &found) == 0 && found) return found->gr_name;
  return std::to_string(gid);
}

// Why an existing companion cannot be opened by this user: something that is
// not a regular file (errno becomes EPERM), or a file the database's group
// may not use, with the commands that share it.
std::string refusal(const std::string& path, const struct stat* database, int& error) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return std::strerror(error);
  if (!S_ISREG(st.st_mode)) {
    error = EPERM;
    return problemOf(st, true);
  }
  if (error != EACCES || !database || st.st_uid == geteuid()) return std::strerror(error);
  const std::string quoted = shellQuoted(path);
  std::string commands;
  if (st.st_gid != database->st_gid) commands = "chgrp " + groupName(database->st_gid) + " " + quoted + " && ";
  commands += "chmod " + octalMode(database->st_mode & kReadWriteBits) + " " + quoted;
  return std::string(std::strerror(error)) + ": it has mode " + octalMode(st.st_mode) + " and belongs to " +
         userName(st.st_uid) + "; to share it with the database's group, " + userName(st.st_uid) + " runs: " + commands;
}
}  // namespace

bool createOwnerOnlyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0) return false;
  const bool ok = settle(fd, kOwnerOnly);
  const int saved = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    errno = saved;
  }
  return ok;
}

int openCompanionFile(const std::string& path, const std::string& database, int flags, std::string& why) {
  why.clear();
  struct stat db{};
  const bool known = stat(database.c_str(), &db) == 0;
  const mode_t mode = known ? (db.st_mode & kReadWriteBits) : kOwnerOnly;
  bool created = false;
  int fd = -1;
  if (flags & O_CREAT) {
    fd = ::open(path.c_str(), flags | O_EXCL | kSafeOpen, mode);
    created = fd >= 0;
  }
  if (fd < 0 && (!(flags & O_CREAT) || errno == EEXIST)) fd = ::open(path.c_str(), (flags & ~O_CREAT) | kSafeOpen);
  if (fd < 0) {
    int error = errno;
    why = refusal(path, known ? &db : nullptr, error);
    errno = error;
    return -1;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  const bool groupShared = known && (db.st_mode & S_IWGRP) && st.st_gid == db.st_gid;
  const bool ownerFits = st.st_uid == geteuid() || (known && st.st_uid == db.st_uid) || groupShared;
  why = problemOf(st, ownerFits);
  if (!why.empty()) {
    ::close(fd);
    if (created) ::unlink(path.c_str());
    errno = EPERM;
    return -1;
  }
  // Another user's file keeps its bits (only its owner may change them).
  if (created || (known && st.st_uid == geteuid())) settle(fd, mode);
  return fd;
}

}  // namespace engine::files
