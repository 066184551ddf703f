// Record locks on a server and who holds them. A record lock is a session
// advisory lock on (table oid, 32-bit key of the row identity). The server
// keeps no time for a granted lock, so the holder takes a shared companion
// lock along with it whose 64-bit key carries a hash of the record's lock
// in its upper half and the server's time in the lower: pg_locks then tells
// any session who holds a record (the holding session's user and client,
// from pg_stat_activity) and since when, and both go with the session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/LockHolder.h"
#include "engine/errors.h"
#include "engine/values.h"
#include "pg/PgCore.h"

namespace engine::pg {

// The lock key of a row identity: the same in every client.
std::int32_t recordLockKey(const std::vector<Value>& id);

// Takes the record lock and its companion; the arguments are the
// placeholders of the table oid, the key and the companion's upper half
// (recordLockParams), "$1", "$2", "$3" for a statement of its own. One row:
// whether the record lock was taken.
inline std::string takeRecordLock(const std::string& oid, const std::string& key, const std::string& half) {
  return "SELECT CASE WHEN pg_try_advisory_lock(" + oid + "::int4, " + key + "::int4) " +
         "THEN pg_try_advisory_lock_shared((" + half + "::int8 << 32) | extract(epoch FROM now())::int8) IS NOT NULL " +
         "ELSE false END";
}
// Frees both, with the parameters $1, $2, $3 as recordLockParams gives them.
inline constexpr const char* kFreeRecordLock =
    "SELECT pg_advisory_unlock($1::int4, $2::int4), "
    "(SELECT count(pg_advisory_unlock_shared((l.classid::int8 << 32) | l.objid::int8)) FROM pg_locks l "
    "WHERE l.locktype = 'advisory' AND l.pid = pg_backend_pid() AND l.objsubid = 1 AND l.mode = 'ShareLock' "
    "AND l.classid = $3::int8::oid)";

// The parameters of both statements for a record of the table `oid`.
std::vector<Value> recordLockParams(std::uint32_t oid, std::int32_t key);

// The line naming whoever holds the record lock now ("Held by ..."); empty
// when nobody does any more or the server cannot say.
std::string recordLockHolder(Core& core, std::uint32_t oid, std::int32_t key);

// Every record lock held on the database: (table, key, holder) with the
// record named by its lock key (`key` of the RecordLock filled by caller).
struct ServerLock {
  std::string table;
  std::int32_t key = 0;
  common::LockHolder holder;
};
Status serverRecordLocks(Core& core, std::vector<ServerLock>& out, Error& err);

// The name that tells other users of the server where a session comes from:
// "events@<host>".
std::string applicationName();

}  // namespace engine::pg
