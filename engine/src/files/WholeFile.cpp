/*
 * Reads a regular file into a string in chunks of up to 16 KiB, until a read returns zero. The
 * outcome separates a missing path, something other than a regular file, and a failed open or
 * read.
 */
#include "files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine::files {

namespace {
std::function<ssize_t(int, void*, std::size_t)>& readCall() {
  static std::function<ssize_t(int, void*, std::size_t)> call;
  return call;
}
}  // namespace

WholeFile readWholeFile(const std::string& path, std::string& out, std::string& why, struct stat* opened) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    // ENOTDIR means a parent in the path is itself no folder, so the file cannot exist.
    return errno == ENOENT || errno == ENOTDIR ? WholeFile::Missing : WholeFile::Failed;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return WholeFile::NotAFile;
  }
  // Taken from the open descriptor, so the caller's owner and mode checks concern the very file
  // being read, even if the path is replaced meanwhile.
  if (opened) *opened = st;
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = readCall() ? readCall()(fd, buffer, sizeof buffer) : ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      // Drops the chunks already appended, so a partial text never reaches the caller.
      out.clear();
      return WholeFile::Failed;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return WholeFile::Read;
}

// An empty function brings back ::read.
void setFileReadForTesting(std::function<ssize_t(int, void*, std::size_t)> read) { readCall() = std::move(read); }

}  // namespace engine::files
