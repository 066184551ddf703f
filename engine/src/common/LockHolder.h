// Who holds a record lock, as the holder's own process or the server tells
// it, and the line that says so in the refusal of another user's lock.
// What another process wrote is shown only after it was made printable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values.h"

namespace engine::common {

struct LockHolder {
  std::string user;
  std::string host;
  std::int64_t pid = 0;    // 0: not known
  std::int64_t since = 0;  // seconds since the epoch; 0: not known
};

// This process as a lock holder: its user, host and process, now.
LockHolder thisProcess();

// At most `limit` bytes of `text` fit to show: every control character and
// every byte that is not part of well-formed UTF-8 becomes "?", and a
// sequence is never cut.
std::string printable(std::string_view text, std::size_t limit = 64);

// The local time of `since` as "10:42" on the day of `now`, else as
// "2026-11-01 10:42".
std::string sinceText(std::int64_t since, std::int64_t now);

// "Held by anna (desk-2) since 10:42." Parts not known are left out; empty
// when nothing is known.
std::string heldByLine(const LockHolder& holder, std::int64_t now);

// A record's identity as `events-admin locks` shows it: the primary key's
// fields with their values ("RAZON=3, EAZON=5") where the table has one and
// the row holds its values, else `fallback`.
std::string keyText(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes, const Row& row,
                    const std::string& fallback);

}  // namespace engine::common
