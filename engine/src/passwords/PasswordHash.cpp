/*
 * Hashes and checks passwords through libsodium; both functions return false when the library
 * cannot start.
 */
#include "passwords/PasswordHash.h"

#include <sodium.h>

namespace engine::passwords {

namespace {
bool sodiumReady() {
  // sodium_init gives 1 when already initialised, so only a negative result is a failure. The
  // static keeps the outcome for later calls.
  static const bool ready = sodium_init() >= 0;
  return ready;
}
}  // namespace

bool hashPassword(const std::string& password, std::string& hash) {
  if (!sodiumReady()) return false;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  hash = out;
  return true;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
  if (!sodiumReady()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace engine::passwords
