// Table passwords are kept only as salted slow hashes (libsodium Argon2id,
// interactive limits). Nothing here keeps or prints the password itself.
#pragma once

#include <string>

namespace engine::passwords {

// False when libsodium cannot start or cannot allocate the hash memory.
bool hashPassword(const std::string& password, std::string& hash);
bool verifyPassword(const std::string& hash, const std::string& password);

}  // namespace engine::passwords
