// Whether a file lies on a network file system. SQLite's WAL mode needs
// memory shared between the processes that use a database, and byte-range
// locks over NFS or SMB are unreliable: a database written there by several
// machines gets corrupted, so the engine only reads such files.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine::files {

// What the kernel reports for a path: the statfs magic number and, for a
// FUSE mount, the file-system type from the mount table (e.g. "fuse.sshfs").
struct FileSystemType {
  long magic = 0;
  std::string mountType;
};

// The name of the network file system (e.g. "NFS", "sshfs"); none for a
// local one.
std::optional<std::string> networkFileSystemName(const FileSystemType& type);

// The file system holding `path` (an existing file or folder); none when it
// cannot be asked (no access, a stale network handle): callers that decide
// on safety count that as a network file system.
std::optional<FileSystemType> fileSystemOf(const std::string& path);

// Replaces how fileSystemOf asks the kernel (tests supply the type); an
// empty function restores the real query.
void setFileSystemProbe(std::function<std::optional<FileSystemType>(const std::string&)> probe);

}  // namespace engine::files
