/*
 * Describes this process as a lock holder and turns a holder's details, possibly written by
 * another process, into a line fit to show. thisProcess fills the record from a per-thread cache
 * of user and host; heldByLine passes both names through printable and adds the time from
 * sinceText. keyText separately names the locked record by its primary key.
 */
#include "common/LockHolder.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "engine/utf8.h"

namespace engine::common {

namespace {
// The user and host of this process, looked up once: a user database behind
// the name service can cost a round trip, and a lock is taken per record.
LockHolder whoAndWhere() {
  LockHolder me;
  passwd entry{};
  passwd* found = nullptr;
  // The strings of the passwd entry live in this buffer, so the name is copied into me.user before
  // it goes out of scope.
  char buffer[1024];
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) me.user = found->pw_name;
  if (me.user.empty()) me.user = "uid " + std::to_string(geteuid());
  // Zeroed and passed one byte short, so the name stays terminated even if gethostname cuts it.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) me.host = host;
  return me;
}
}  // namespace

LockHolder thisProcess() {
  // Looked up again should the process take on another user.
  thread_local uid_t lookedUpFor = static_cast<uid_t>(-1);
  thread_local LockHolder known;
  if (lookedUpFor != geteuid()) {
    known = whoAndWhere();
    lookedUpFor = geteuid();
  }
  LockHolder me = known;
  // Never cached: a forked child inherits `known` but has its own process id.
  me.pid = getpid();
  me.since = static_cast<std::int64_t>(std::time(nullptr));
  return me;
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = engine::text::utf8SequenceLength(text, at);
    // C1 controls are shown as "?" byte by byte, like the C0 ones.
    const bool shown = length > 0 && lead >= 0x20 && lead != 0x7F && !engine::text::isC1Control(text, at);
    // A refused byte advances by one, so the loop always moves on and the next byte is judged
    // afresh.
    if (!shown) length = 1;
    // A mark that reorders the line around it is one "?".
    const bool reorders = shown && engine::text::isBidiControl(text.substr(at, length));
    // The limit counts output bytes. With limit 3, "ab" followed by a two-byte letter stops at
    // "ab", since 2 + 2 exceeds 3.
    if (out.size() + (shown && !reorders ? length : 1) > limit) break;
    if (shown && !reorders) out.append(text.substr(at, length));
    else out += '?';
    at += length;
  }
  return out;
}

std::string sinceText(std::int64_t since, std::int64_t now) {
  const auto at = static_cast<std::time_t>(since), today = static_cast<std::time_t>(now);
  std::tm when{}, day{};
  if (!localtime_r(&at, &when) || !localtime_r(&today, &day)) return {};
  char text[32];
  // The day of the year alone would match the same date in another year.
  const bool sameDay = when.tm_year == day.tm_year && when.tm_yday == day.tm_yday;
  std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &when);
  return text;
}

// With only the host known this reads "Held by another user (desk-2)." A process id alone gives no
// line.
std::string heldByLine(const LockHolder& holder, std::int64_t now) {
  const std::string user = printable(holder.user), host = printable(holder.host);
  if (user.empty() && host.empty() && holder.since <= 0) return {};
  std::string line = "Held by " + (user.empty() ? std::string("another user") : user);
  if (!host.empty()) line += " (" + host + ")";
  if (holder.since > 0) line += " since " + sinceText(holder.since, now);
  return line + ".";
}

namespace {
std::string valueText(const Value& v) {
  if (v.isNull()) return "null";
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isReal()) return std::to_string(v.asReal());
  if (v.isText()) return "'" + v.asText() + "'";
  return "(binary)";
}
}  // namespace

// Only the first primary index not built on an expression counts. If any of its fields is missing
// from `fields` or `row`, the fallback replaces the whole text, so a partial key is never shown as
// the identity.
std::string keyText(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes, const Row& row,
                    const std::string& fallback) {
  for (const IndexDef& index : indexes) {
    if (!index.primary || index.expression) continue;
    std::string text;
    for (const std::string& name : index.fields) {
      std::size_t f = 0;
      while (f < fields.size() && fields[f].name != name) ++f;
      if (f >= fields.size() || f >= row.values.size()) return fallback;
      text += (text.empty() ? "" : ", ") + name + "=" + valueText(row.values[f]);
    }
    return text.empty() ? fallback : text;
  }
  return fallback;
}

}  // namespace engine::common
