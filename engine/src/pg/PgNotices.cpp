#include "pg/PgNotices.h"

#include <charconv>
#include <utility>

#include "pg/PgTable.h"

namespace engine::pg {

namespace {

// One notice per row (its identity before and after a change), on commit;
// the server folds equal ones of a transaction. A transaction that changes
// more than 100 rows of a table sends one notice for the whole table after
// the 99th: a bulk import does not flood the listeners. TRUNCATE names the
// table alone. The payload: the table, then each identity part, each as
// "<bytes>:<text>", "-" for NULL.
constexpr const char* kNoticeFunction = R"sql(
CREATE FUNCTION _events_notify() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
  counter text := 'events.notices_' || TG_RELID;
  counted int;
  r jsonb;
  col text;
  part text;
  payload text;
BEGIN
  IF TG_LEVEL = 'STATEMENT' THEN
    PERFORM pg_notify('events_changes', octet_length(TG_TABLE_NAME) || ':' || TG_TABLE_NAME);
    RETURN NULL;
  END IF;
  counted := coalesce(nullif(current_setting(counter, true), ''), '0')::int + 1;
  PERFORM set_config(counter, counted::text, true);
  IF counted > 100 THEN RETURN NULL; END IF;
  FOR r IN SELECT x FROM unnest(ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END,
                                      CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END]) AS x
           WHERE x IS NOT NULL LOOP
    payload := octet_length(TG_TABLE_NAME) || ':' || TG_TABLE_NAME;
    IF counted < 100 THEN
      FOREACH col IN ARRAY TG_ARGV LOOP
        part := r ->> col;
        payload := payload || CASE WHEN part IS NULL THEN '-' ELSE octet_length(part) || ':' || part END;
      END LOOP;
    END IF;
    PERFORM pg_notify('events_changes', payload);
  END LOOP;
  RETURN NULL;
END
$f$)sql";

std::string quoteLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// "<bytes>:" and that many bytes at `at`; false when it is not that.
bool takePart(const std::string& payload, std::size_t& at, std::string& out) {
  std::size_t length = 0;
  const char* begin = payload.data() + at;
  const char* end = payload.data() + payload.size();
  const auto [stop, ec] = std::from_chars(begin, end, length);
  if (ec != std::errc() || stop == begin || stop == end || *stop != ':') return false;
  const std::size_t from = static_cast<std::size_t>(stop - payload.data()) + 1;
  if (length > payload.size() - from) return false;
  out = payload.substr(from, length);
  at = from + length;
  return true;
}

bool isInteger(FieldType t) { return t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::UInt16; }
bool isText(FieldType t) { return t == FieldType::FixedChar || t == FieldType::VarChar || t == FieldType::Memo; }

}  // namespace

void Core::listenForChanges() {
  if (listen_ == Listen::Off) listen_ = Listen::Pending;
}

int Core::listenRequest() {
  const std::string sql = std::string("LISTEN ") + kChangeChannel;
  return PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

Status Core::takeNotices(std::vector<std::string>& payloads, bool& newSession, Error& err) {
  payloads.clear();
  newSession = false;
  if (!usable(err)) return Status::Failed;
  if (busy_) {
    err.set(code::kInternal, "The database connection is busy with another request.");
    return Status::Failed;
  }
  // What has arrived; libpq's socket never blocks.
  if (PQstatus(conn_) == CONNECTION_OK) PQconsumeInput(conn_);
  if (PQstatus(conn_) != CONNECTION_OK || listen_ == Listen::Pending) {
    // Lost while idle (a server restart), or listening not yet sent: a
    // request of its own, since no other may come for a while. An edit
    // under way lost its lock with the session: its Post reports that and
    // connects again, as it would without notices.
    if (PQstatus(conn_) != CONNECTION_OK && holdsRecordLocks()) {
      err.set(code::kConnectionLost, "The connection to the database server was lost.");
      return Status::Failed;
    }
    if (!reconnectIfLost(err)) return Status::Failed;
    if (listen_ == Listen::Pending && execute(std::string("LISTEN ") + kChangeChannel, err) == Status::Ok)
      listen_ = Listen::On;
  }
  const int self = PQbackendPID(conn_);
  while (PGnotify* notice = PQnotifies(conn_)) {
    if (notice->be_pid != self && std::string(notice->relname) == kChangeChannel) payloads.emplace_back(notice->extra);
    PQfreemem(notice);
  }
  newSession = std::exchange(newSession_, false);
  return Status::Ok;
}

bool Core::holdsRecordLocks() const {
  for (const auto& [number, table] : tables_)
    if (table->holdsLocks()) return true;
  return false;
}

std::vector<std::string> identityColumns(const Catalog& catalog) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < catalog.identity.fields.size(); ++k) {
    const int f = catalog.identity.fields[k];
    if (f >= 0) out.push_back(catalog.fields[static_cast<std::size_t>(f)].name);
    else if (catalog.identity.exprs[k] != "ctid") out.push_back(kHiddenRowid);
  }
  return out;
}

Status addChangeTriggers(Core& core, const std::string& table, const std::vector<std::string>& identity, Error& err) {
  bool present = false;
  if (core.query(
          "SELECT to_regprocedure('_events_notify()') IS NOT NULL", {},
          [&](const ResultRow& r) { present = r.text(0) == "t"; }, err) != Status::Ok)
    return Status::Failed;
  if (!present && core.execute(kNoticeFunction, err) != Status::Ok) return Status::Failed;
  const std::string quoted = core.dialect().quoteIdentifier(table);
  std::string arguments;
  for (const std::string& column : identity) arguments += (arguments.empty() ? "" : ", ") + quoteLiteral(column);
  if (core.execute("CREATE TRIGGER _events_notify AFTER INSERT OR UPDATE OR DELETE ON " + quoted +
                       " FOR EACH ROW EXECUTE FUNCTION _events_notify(" + arguments + ")",
                   err) != Status::Ok)
    return Status::Failed;
  return core.execute("CREATE TRIGGER _events_notify_truncate AFTER TRUNCATE ON " + quoted +
                          " FOR EACH STATEMENT EXECUTE FUNCTION _events_notify()",
                      err);
}

std::optional<NoticeText> parseNotice(const std::string& payload) {
  NoticeText notice;
  std::size_t at = 0;
  if (!takePart(payload, at, notice.table) || notice.table.empty()) return std::nullopt;
  while (at < payload.size()) {
    if (payload[at] == '-') {
      notice.key.emplace_back(std::nullopt);
      ++at;
      continue;
    }
    std::string part;
    if (!takePart(payload, at, part)) return std::nullopt;
    notice.key.emplace_back(std::move(part));
  }
  return notice;
}

std::vector<Value> noticeKey(const NoticeText& notice, const Catalog& catalog) {
  const RowIdentity& identity = catalog.identity;
  if (notice.key.empty() || notice.key.size() != identity.exprs.size()) return {};
  std::vector<Value> key;
  for (std::size_t k = 0; k < notice.key.size(); ++k) {
    const int f = identity.fields[k];
    const FieldType type = f >= 0 ? catalog.fields[static_cast<std::size_t>(f)].type : FieldType::Int32;
    if (f < 0 && identity.exprs[k] == "ctid") return {};
    if (!notice.key[k]) {
      key.emplace_back();
      continue;
    }
    const std::string& text = *notice.key[k];
    if (isInteger(type)) {
      std::int64_t v = 0;
      const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || stop != text.data() + text.size()) return {};
      key.push_back(Value::integer(v));
    } else if (isText(type)) {
      // char(n) pads with blanks; the value is the text without them.
      std::string value = text;
      if (type == FieldType::FixedChar) value.erase(value.find_last_not_of(' ') + 1);
      key.push_back(Value::text(std::move(value)));
    } else {
      return {};  // compared only as rows are read; any row may be meant
    }
  }
  return key;
}

}  // namespace engine::pg
