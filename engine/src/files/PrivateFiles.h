// Files the engine creates beside a database hold its data or its locks, so
// they get the database file's permissions, and a new database gets
// owner-only permissions (it holds table password hashes), whatever the
// process's umask. The folder may be shared with others, who can put any
// file under a companion's name: a link is never followed, and only a
// regular file of the right owner is used.
#pragma once

#include <string>

namespace engine::files {

// Creates `path` as a new, empty file with mode 0600. False (errno set) when
// it exists or cannot be made.
bool createOwnerOnlyFile(const std::string& path);

// Opens `path` with `flags` (O_CREAT allowed) without following a link; a
// file it creates gets the read and write bits of `database`, or 0600 when
// that cannot be read. The file must be a regular file with one name, owned
// by this user, by the database's owner or, for a group-shared database, by
// a member of its group; anything else is refused. An existing file opened
// with O_CREAT follows the database's bits again when this process owns it,
// so a database made group-shared later shares its companions too. Returns
// the descriptor, or -1 with `why` saying what is wrong with the file.
int openCompanionFile(const std::string& path, const std::string& database, int flags, std::string& why);

}  // namespace engine::files
