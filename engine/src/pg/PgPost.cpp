// The steps a cursor makes one after another, each sent to the server as
// one exchange: a post (the write, its check against other users' changes,
// the unlock and the re-read), an edit start (the re-read and the lock),
// and opening a lookup list (the search, or the first rows, with the rows
// around).
#include "pg/PgLockHolder.h"
#include "pg/PgTable.h"

namespace engine::pg {

namespace {
// Set by the UPDATE that wrote the row: the unlock sent with it in the same
// transaction runs only when that UPDATE changed the row (a setting made
// in a transaction that fails is undone with it).
constexpr const char* kPostedSetting = "events.posted";
}  // namespace

std::optional<std::vector<Value>> PgTable::identityOf(const Row* original, const std::vector<Value>& values) const {
  std::vector<Value> id;
  for (std::size_t k = 0; k < catalog().identity.fields.size(); ++k) {
    const int f = catalog().identity.fields[k];
    if (f < 0) return std::nullopt;
    const auto field = static_cast<std::size_t>(f);
    if (!catalog().fields[field].readOnly) id.push_back(values[field]);
    else if (original) id.push_back(original->id[k]);
    else return std::nullopt;
  }
  return id;
}

Status PgTable::post(const Row* original, const std::vector<Value>& values, bool unlock, PostAnswer& answer,
                     Error& err) {
  if (!checkWritable(err) || (original && !checkRow(*original, err)) || !checkValues(values, err))
    return Status::Failed;
  const std::optional<std::vector<Value>> id = identityOf(original, values);
  if (!id) return TableBase::post(original, values, unlock, answer, err);
  const std::string tag = std::to_string(number_) + ":" + std::to_string(++posts_);
  sql::SqlBuilder write(core()->dialect());
  if (original) {
    const std::string mark = write.bind(Value::text(tag));
    // No field to write: update() answers with the row as stored.
    if (!updateQuery(*original, values, std::string(", set_config('") + kPostedSetting + "', " + mark + ", false)",
                     write))
      return TableBase::post(original, values, unlock, answer, err);
  } else {
    write = insertQuery(values);
  }
  if (original && relockForWrite(*original, err) != Status::Ok) return Status::Failed;

  std::vector<Row> written, again, current;
  std::vector<Statement> exchange;
  exchange.push_back(rowsStatement(write, written));
  exchange.push_back(lookedStatement(byIdQuery(*id, true), again));
  if (original) exchange.push_back(rowsStatement(byIdQuery(original->id, false), current));
  noticeNewSession();
  const std::int32_t key = original ? lockKey(*original) : 0;
  const bool unlocking = original && unlock && locks_.count(key) && core()->connected();
  if (unlocking) {
    std::vector<Value> params = recordLockParams(catalog().oid, key);
    params.push_back(Value::text(tag));
    exchange.push_back(
        Statement{std::string(kFreeRecordLock) + " WHERE current_setting('" + kPostedSetting + "', true) = $4",
                  std::move(params), nullptr, nullptr});
  }

  if (core()->run(exchange, err) != Status::Ok) {
    if (!original) return insertFailed(values, answer.written, err);
    writeFailure(err);
    noteOutcome(err, {UnsureWrite::Kind::Update, original->id, values});
    return Status::Failed;
  }
  const bool retried = original && unsure_ && unsure_->kind == UnsureWrite::Kind::Update && unsure_->id == original->id;
  unsure_.reset();
  if (written.empty()) {
    // Nothing was changed (and nothing unlocked): gone, changed by another
    // user, or saved by the first try of this change.
    Row stored = current.empty() ? Row{} : current.front();
    const Status st =
        updateMissed(values, retried, current.empty() ? Status::NoRecord : Status::Ok, stored, answer.written, err);
    if (st != Status::Ok) return st;
    answer.unlocked = unlock ? this->unlock(*original, answer.unlockError) : Status::Ok;
    answer.reread = reread(answer.written, answer.again, answer.rereadError);
    return Status::Ok;
  }
  answer.written = std::move(written.front());
  if (original && unlock) {
    lost_.erase(key);
    locks_.erase(key);
  }
  answer.unlocked = Status::Ok;
  // The row read back is the one written unless the server gave it another
  // identity than its values (a trigger): then it is read again.
  if (answer.written.id != *id) {
    answer.reread = reread(answer.written, answer.again, answer.rereadError);
  } else if (again.empty()) {
    answer.reread = notFound(answer.rereadError);
  } else {
    answer.reread = Status::Ok;
    answer.again = std::move(again.front());
  }
  return Status::Ok;
}

Status PgTable::rereadAndLock(const Row& of, Row& out, Error& err) {
  if (!checkRow(of, err) || !checkLockable(of, err) || !core()->reconnectIfLost(err)) return Status::Failed;
  noticeNewSession();
  const std::int32_t key = lockKey(of);
  if (locks_.count(key)) return TableBase::rereadAndLock(of, out, err);
  // The lock is tried on the row the re-read finds, so a row gone or
  // filtered out takes none.
  std::vector<Row> read;
  bool taken = false;
  const sql::SqlBuilder byId = byIdQuery(of.id, true);
  sql::SqlBuilder lock(core()->dialect());
  lock.params() = byId.params();
  std::vector<std::string> marks;
  for (Value& v : recordLockParams(catalog().oid, key)) marks.push_back(lock.bind(std::move(v)));
  lock << takeRecordLock(marks[0], marks[1], marks[2]) << " FROM (" << byId.sql() << ") AS _events_r";
  if (core()->run(
          {lookedStatement(byId, read),
           Statement{lock.sql(), lock.params(), [&](const ResultRow& r) { taken = r.text(0) == "t"; }, nullptr}},
          err) != Status::Ok)
    return Status::Failed;
  if (read.empty()) return notFound(err);
  if (noteLock(key, taken, err) != Status::Ok) return Status::Failed;
  out = std::move(read.front());
  return Status::Ok;
}

Status PgTable::locateAround(const std::vector<Value>& key, int reach, Row& out, bool& exact,
                             std::vector<Row>& preceding, std::vector<Row>& following, Error& err) {
  preceding.clear();
  following.clear();
  exact = false;
  // The neighbours of the row found are stepped to on the server, which
  // needs an order whose parts are never NULL.
  bool nullable = false;
  for (const common::OrderPart& p : shape_.parts) nullable = nullable || !p.notNull;
  if (nullable || reach <= 0) return TableBase::locateAround(key, reach, out, exact, preceding, following, err);
  if (!key.empty() && !checkKey(key, err)) return Status::Failed;

  std::vector<Statement> exchange;
  std::vector<Row> hit, before, after, first;
  if (!key.empty()) {
    const sql::SqlBuilder found = keyQuery(shape_, key, 1);
    std::vector<std::string> position;
    const sql::SqlBuilder head = foundHead(found, position);
    exchange.push_back(lookedStatement(found, hit));
    exchange.push_back(rowsStatement(stepQueryFrom(head, shape_, position, false, reach), before));
    exchange.push_back(rowsStatement(stepQueryFrom(head, shape_, position, true, reach), after));
  }
  // The first rows, in case the key is not found.
  exchange.push_back(rowsStatement(common::endQuery(shape_, true, reach + 1), first));
  if (core()->run(exchange, err) != Status::Ok) return Status::Failed;
  if (!hit.empty()) {
    exact = true;
    out = std::move(hit.front());
    preceding = std::move(before);
    following = std::move(after);
    return Status::Ok;
  }
  if (first.empty()) return notFound(err);
  out = std::move(first.front());
  following.assign(std::make_move_iterator(first.begin() + 1), std::make_move_iterator(first.end()));
  return Status::Ok;
}

}  // namespace engine::pg
