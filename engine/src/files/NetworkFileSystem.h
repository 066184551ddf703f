// Whether a file lies on a network file system. SQLite's WAL mode needs
// memory shared between the processes that use a database, and byte-range
// locks over NFS or SMB are unreliable: a database written there by several
// machines gets corrupted, so the engine only reads such files.
#pragma once

#include <optional>
#include <string>

#include "engine/options.h"

namespace engine::files {

using engine::FileSystemType;

// The name of the network file system (e.g. "NFS", "sshfs"); none for a
// local one.
std::optional<std::string> networkFileSystemName(const FileSystemType& type);

// The file system holding `path` (an existing file or folder); none when it
// cannot be asked (no access, a stale network handle): callers that decide
// on safety count that as a network file system. `probe`, when set, answers
// in place of the kernel (EngineOptions::fileSystemProbe).
std::optional<FileSystemType> fileSystemOf(const std::string& path,
                                           const decltype(EngineOptions::fileSystemProbe)& probe = {});

}  // namespace engine::files
