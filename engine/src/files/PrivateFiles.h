// Files the engine creates beside a database hold its data or its locks, so
// they get the database file's permissions, and a new database gets
// owner-only permissions (it holds table password hashes), whatever the
// process's umask.
#pragma once

#include <string>

namespace engine::files {

// Creates `path` as a new, empty file with mode 0600. False (errno set) when
// it exists or cannot be made.
bool createOwnerOnlyFile(const std::string& path);

// Opens `path` with `flags` (O_CREAT allowed); a file it creates gets the
// read and write bits of `database`, or 0600 when that cannot be read. An
// existing file opened with O_CREAT follows the database's bits again when
// this process owns it, so a database made group-writable later shares its
// companions too. Returns the descriptor or -1 (errno set).
int openCompanionFile(const std::string& path, const std::string& database, int flags);

}  // namespace engine::files
