/*
 * Runs the SQL of one SQLite handle and converts between engine values and SQLite's. query and
 * execute take the same path: usable, a statement from the cache by its text, binding, then step
 * until done, with Reset giving the statement back. step and the progress handler share stepping_,
 * gaveUp_ and lastActivity_, and failStep reads gaveUp_ afterwards to tell a cancelled request
 * from a failed one.
 */
#include "sqlite/SqliteCore.h"

#include <cmath>

namespace engine::sqlite {

namespace {
// SQLite calls the progress handler after this many virtual machine steps
// (well under a millisecond).
constexpr int kProgressSteps = 1000;
// Statements shorter than this never call the activity hook.
constexpr auto kActivityTick = std::chrono::milliseconds(25);

// Distinct query shapes are few (orders x filters x seek levels); the cap
// only guards against a caller that keeps changing filters.
constexpr std::size_t kMaxCachedStatements = 256;

// Makes a cached statement ready for its next use on every way out, including an early stop or an
// exception from a row callback. A SELECT left without a reset would keep its read transaction
// open, and old bindings would carry over into the next run.
class Reset {
 public:
  explicit Reset(sqlite3_stmt* s) : s_(s) {}
  ~Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

 private:
  sqlite3_stmt* s_;
};
}  // namespace

// Takes ownership of db. The lock file is built from path_, since the parameter has been moved
// from by then; path_ must therefore stay declared before lockFile_.
Core::Core(sqlite3* db, std::string path, bool writable)
    : db_(db), path_(std::move(path)), writable_(writable), lockFile_(lockFilePath(path_), path_) {}

Core::~Core() { close(); }

// Statements are finalized first, because sqlite3_close_v2 keeps the handle alive while any
// remain. The destructor calls this again after an explicit close; the empty cache and null db_
// leave SQLite nothing more to release.
void Core::close() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  lockFile_.close();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// stepping_ is set only inside sqlite3_step, so this turns away requests made by the activity hook
// while a statement runs.
bool Core::usable(Error& err) const {
  if (stepping_) {
    err.set(code::kInternal, "A request was made while another one on the same connection was under way.");
    return false;
  }
  if (db_) return true;
  err.set(code::kInternal, "The database connection is closed.");
  return false;
}

// An empty hook disarms the handler. SQLite keeps the this pointer, so a Core must not change its
// address.
void Core::reportActivity(std::function<WaitAnswer()> activity) {
  activity_ = std::move(activity);
  sqlite3_progress_handler(db_, activity_ ? kProgressSteps : 0, activity_ ? &Core::progress : nullptr, this);
}

// A non-zero result makes SQLite end the statement with SQLITE_INTERRUPT. For a step begun at 0
// ms, calls at 10 and 20 ms return at once, one at 26 ms asks the hook, and the next question
// comes no earlier than 51 ms.
int Core::progress(void* self) noexcept {
  auto* core = static_cast<Core*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (now - core->lastActivity_ < kActivityTick) return 0;
  core->lastActivity_ = now;
  // A hook that fails ends the statement: nothing may be thrown into SQLite.
  try {
    if (core->activity_() == WaitAnswer::GiveUp) core->gaveUp_ = true;
  } catch (...) {
    core->gaveUp_ = true;
  }
  return core->gaveUp_ ? 1 : 0;
}

// gaveUp_ is cleared so that an earlier cancellation is not blamed for this step's failure. The
// clock restarts too: the 25 ms count within a single step.
int Core::step(sqlite3_stmt* stmt) {
  stepping_ = true;
  gaveUp_ = false;
  // Only the progress handler reads the time, and it is armed with the hook.
  if (activity_) lastActivity_ = std::chrono::steady_clock::now();
  const int rc = sqlite3_step(stmt);
  stepping_ = false;
  return rc;
}

// Must run before the statement is reset, while the handle still holds this step's error. The
// driver turns on extended codes, whose low byte is the primary code: 2067, a unique violation,
// gives 19. A step that failed for another reason is reported as such even if the hook gave up.
void Core::failStep(Error& err, const std::string& what) const {
  if (gaveUp_ && (sqlite3_errcode(db_) & 0xff) == SQLITE_INTERRUPT) {
    err.set(code::kIo, "The request was cancelled; nothing of it was written.");
    err.texts.push_back("Database: " + path_);
    return;
  }
  fail(err, what);
}

// The order matters: the driver's connect picks the second text to show SQLite's message.
void Core::fail(Error& err, const std::string& what) const {
  err.set(code::kIo, what);
  if (db_) err.texts.push_back(std::string("SQLite: ") + sqlite3_errmsg(db_));
  err.texts.push_back("Database: " + path_);
}

// The cache owns the statement returned, so callers must not finalize it. The whole text is the
// key; values belong in parameters, or each one would make a new entry.
sqlite3_stmt* Core::prepare(const std::string& sql, Error& err) {
  if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    fail(err, "The database could not prepare a query.");
    return nullptr;
  }
  if (cache_.size() >= kMaxCachedStatements) {
    for (auto& [text, old] : cache_) sqlite3_finalize(old);
    cache_.clear();
  }
  cache_.emplace(sql, stmt);
  return stmt;
}

// Stopping early counts as success. Without a row callback, the statement still runs to its end.
// SQLite numbers parameters from 1, so params[0] goes to parameter 1.
Status Core::query(const std::string& sql, const std::vector<Value>& params,
                   const std::function<bool(sqlite3_stmt*)>& row, Error& err) {
  if (!usable(err)) return Status::Failed;
  if (observer_) observer_(sql, params);
  sqlite3_stmt* stmt = prepare(sql, err);
  if (!stmt) return Status::Failed;
  Reset reset(stmt);
  for (std::size_t i = 0; i < params.size(); ++i) bindValue(stmt, static_cast<int>(i + 1), params[i]);
  for (;;) {
    int rc = step(stmt);
    if (rc == SQLITE_DONE) return Status::Ok;
    if (rc != SQLITE_ROW) {
      failStep(err, "The database could not be read.");
      return Status::Failed;
    }
    if (row && !row(stmt)) return Status::Ok;
  }
}

Status Core::execute(const std::string& sql, const std::vector<Value>& params, Error& err, int* changes) {
  if (!usable(err)) return Status::Failed;
  sqlite3_stmt* stmt = prepare(sql, err);
  if (!stmt) return Status::Failed;
  Reset reset(stmt);
  for (std::size_t i = 0; i < params.size(); ++i) bindValue(stmt, static_cast<int>(i + 1), params[i]);
  // Rows are stepped over and dropped, since a statement is complete only at SQLITE_DONE.
  int rc;
  while ((rc = step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The caller maps constraint failures; keep SQLite's codes reachable.
    failStep(err, "The database refused the change.");
    return Status::Failed;
  }
  // Set on success only. SQLite counts the rows of the latest INSERT, UPDATE or DELETE, without
  // those changed by triggers.
  if (changes) *changes = sqlite3_changes(db_);
  return Status::Ok;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the call. Lengths are passed
// explicitly, which keeps zero bytes inside a text.
void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  if (v.isInteger()) {
    sqlite3_bind_int64(stmt, index, v.asInteger());
  } else if (v.isReal()) {
    sqlite3_bind_double(stmt, index, v.asReal());
  } else if (v.isText()) {
    sqlite3_bind_text(stmt, index, v.asText().data(), static_cast<int>(v.asText().size()), SQLITE_TRANSIENT);
  } else if (v.isBlob()) {
    const auto& bytes = v.asBlob().bytes;
    sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

// The field type decides the result, because a SQLite column may hold any kind of value: text 12
// in an Int32 field reads as 12. The stored type is asked first, as it is undefined after a
// conversion.
Value columnValue(sqlite3_stmt* stmt, int column, FieldType type) {
  const int stored = sqlite3_column_type(stmt, column);
  if (stored == SQLITE_NULL) return Value();
  switch (type) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
      return Value::integer(sqlite3_column_int64(stmt, column));
    case FieldType::Logical:
      // Only the first character counts: True, yes and 1 give 1, while false, 0 and an empty text
      // give 0.
      if (stored == SQLITE_TEXT) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return Value::integer(t && (*t == 'T' || *t == 't' || *t == 'Y' || *t == 'y' || *t == '1'));
      }
      // Read as a double so that 0.5 counts as true; as an integer it would become 0.
      return Value::integer(sqlite3_column_double(stmt, column) != 0 ? 1 : 0);
    case FieldType::Float:
    case FieldType::Decimal:
      return Value::real(sqlite3_column_double(stmt, column));
    case FieldType::Binary: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      Blob b;
      // An empty blob comes back as a null pointer with length 0, which makes an empty range.
      b.bytes.assign(p, p + sqlite3_column_bytes(stmt, column));
      return Value::blob(std::move(b));
    }
    default: {
      // The text is fetched before its length, because fetching may convert the value and the
      // length must be that of the converted text.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return Value::text(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    }
  }
}

}  // namespace engine::sqlite
