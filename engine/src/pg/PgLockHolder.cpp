/*
 * Derives the advisory lock keys that stand for a record, and reads pg_locks to tell who holds
 * them and since when. A record's lock is a two-integer key, the table's oid and a hash of the
 * identity. A companion bigint key holds a hash of that pair in its upper half and a time in its
 * lower half. The queries tell the two apart by objsubid (2 and 1) and match them by pid and hash,
 * so the key functions and both queries must change together.
 */
#include "pg/PgLockHolder.h"

#include <charconv>
#include <ctime>

namespace engine::pg {

namespace {

constexpr const char* kApplicationPrefix = "events@";

// The companion's upper half: 31 bits, so that the 64-bit key stays positive.
std::int64_t companionHalf(std::uint32_t oid, std::int32_t key) {
  // Two records can share a half, so readers compare the session's pid as well.
  std::uint32_t h = 2166136261u;
  for (std::uint32_t part : {oid, static_cast<std::uint32_t>(key)})
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((part >> shift) & 0xFFu)) * 16777619u;
  return static_cast<std::int64_t>(h & 0x7FFFFFFFu);
}

std::int64_t number(const ResultRow& r, int column) {
  // NULL, unparsable or out-of-range text all give 0, since from_chars leaves v untouched on
  // failure.
  if (r.isNull(column)) return 0;
  const std::string t = r.text(column);
  std::int64_t v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

// The holder as the server reports its session: the client named by its
// application name where it is one of ours, else by its address.
common::LockHolder holderFrom(const ResultRow& r, int at) {
  // Reads four adjacent columns from `at`: user, application name, client address, pid. The
  // address is NULL for a Unix-socket session, which leaves the plain application name as host.
  common::LockHolder holder;
  holder.user = r.isNull(at) ? "" : r.text(at);
  const std::string application = r.isNull(at + 1) ? "" : r.text(at + 1);
  if (application.rfind(kApplicationPrefix, 0) == 0)
    holder.host = application.substr(std::string(kApplicationPrefix).size());
  else if (!r.isNull(at + 2)) holder.host = r.text(at + 2);
  else holder.host = application;
  holder.pid = number(r, at + 3);
  return holder;
}

// pg_locks covers the whole cluster while table oids are unique only within a database, so both
// queries filter on this one.
constexpr const char* kThisDatabase = "(SELECT oid FROM pg_database WHERE datname = current_database())";

}  // namespace

std::int32_t recordLockKey(const std::vector<Value>& id) {
  // 32-bit FNV-1a of the identity's text form.
  std::uint32_t h = 2166136261u;
  for (const Value& v : id) {
    const std::string t = v.isNull() ? std::string("\x01null") : paramText(v);
    // The closing zero byte marks where a value ends: ("ab", "c") and ("a", "bc") hash
    // differently.
    for (unsigned char c : t + '\0') h = (h ^ c) * 16777619u;
  }
  return static_cast<std::int32_t>(h);
}

// The oid is reinterpreted as signed to fit a 32-bit parameter: 3000000000 is bound as
// -1294967296, the same bits.
std::vector<Value> recordLockParams(std::uint32_t oid, std::int32_t key) {
  return {Value::integer(static_cast<std::int32_t>(oid)), Value::integer(key), Value::integer(companionHalf(oid, key))};
}

// Returns an empty string when no session holds the lock, and also when the query fails.
std::string recordLockHolder(Core& core, std::uint32_t oid, std::int32_t key) {
  const std::string sql = std::string(
                              "SELECT a.usename, a.application_name, host(a.client_addr), l.pid, "
                              "(SELECT max(s.objid::int8) FROM pg_locks s WHERE s.locktype = 'advisory' "
                              "AND s.pid = l.pid AND s.objsubid = 1 AND s.database = l.database "
                              "AND s.classid = $3::int8::oid) "
                              "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                              "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                              "AND l.classid = $1::int8::oid AND l.objid = $2::int8::oid AND l.database = ") +
                          kThisDatabase + " LIMIT 1";
  common::LockHolder holder;
  bool found = false;
  Error ignored;
  // pg_locks shows both halves as unsigned oids, so a key of -1 must be looked up as 4294967295.
  core.query(
      sql,
      {Value::integer(static_cast<std::int64_t>(oid)), Value::integer(static_cast<std::uint32_t>(key)),
       Value::integer(companionHalf(oid, key))},
      [&](const ResultRow& r) {
        holder = holderFrom(r, 0);
        holder.since = number(r, 4);
        found = true;
      },
      ignored);
  return found ? common::heldByLine(holder, static_cast<std::int64_t>(std::time(nullptr))) : std::string();
}

// Lists the record locks held in this database, ordered by table name and key. On failure `out` is
// left empty.
Status serverRecordLocks(Core& core, std::vector<ServerLock>& out, Error& err) {
  out.clear();
  struct Companion {
    std::int64_t pid, half, since;
  };
  std::vector<Companion> companions;
  // The oid is kept beside each lock because the companion's hash needs it.
  std::vector<std::pair<std::uint32_t, ServerLock>> locks;
  const std::string held = std::string(
                               "SELECT c.relname, l.classid::int8, l.objid::int8, a.usename, a.application_name, "
                               "host(a.client_addr), l.pid FROM pg_locks l JOIN pg_class c ON c.oid = l.classid "
                               "LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                               "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                               "AND c.relkind IN ('r', 'p') AND l.database = ") +
                           kThisDatabase + " ORDER BY c.relname, l.objid";
  const std::string sinces = std::string(
                                 "SELECT pid, classid::int8, objid::int8 FROM pg_locks WHERE locktype = 'advisory' "
                                 "AND objsubid = 1 AND granted AND database = ") +
                             kThisDatabase;
  const Status st =
      core.run({Statement{held,
                          {},
                          [&](const ResultRow& r) {
                            ServerLock lock;
                            lock.table = r.text(0);
                            // Undoes the unsigned view: 4294967295 becomes -1 again, the value
                            // recordLockKey gave.
                            lock.key = static_cast<std::int32_t>(static_cast<std::uint32_t>(number(r, 2)));
                            lock.holder = holderFrom(r, 3);
                            locks.emplace_back(static_cast<std::uint32_t>(number(r, 1)), std::move(lock));
                          },
                          nullptr},
                Statement{sinces,
                          {},
                          [&](const ResultRow& r) { companions.push_back({number(r, 0), number(r, 1), number(r, 2)}); },
                          nullptr}},
               err);
  if (st != Status::Ok) return st;
  for (auto& [oid, lock] : locks) {
    // A lock without a matching companion keeps its default `since`.
    for (const Companion& c : companions)
      if (c.pid == lock.holder.pid && c.half == companionHalf(oid, lock.key)) lock.holder.since = c.since;
    out.push_back(std::move(lock));
  }
  return Status::Ok;
}

std::string applicationName() {
  // At most 63 bytes reach the server; a host name is at most 64.
  return (kApplicationPrefix + common::thisProcess().host).substr(0, 63);
}

}  // namespace engine::pg
