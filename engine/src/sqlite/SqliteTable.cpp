/*
 * Reads and writes one SQLite table by rowid, keeping a cursor position as a row's values rather
 * than as an open statement. shape_ holds the select list, order and filter from which the row
 * queries are built, and rows() decodes their results. Inserts and updates read the row back by
 * rowid, so the caller receives what the database stored. Failed writes go through writeFailure,
 * which rewords the connection's last error. Record locks are taken in the core's lock file, and
 * locks_ notes the ones this table holds.
 */
#include "sqlite/SqliteTable.h"

#include "common/LockHolder.h"
#include "filter/FilterSql.h"
#include "text/Fold.h"

namespace engine::sqlite {

namespace {
constexpr const char* kRowid = "rowid";

// "UNIQUE constraint failed: T.A, T.B" -> "A, B" (column names only).
std::string failedColumns(const std::string& message) {
  // Text without ": " gives an empty result. For the message above, `list` is "T.A, T.B", and each
  // turn drops an item's part up to its first dot; an item without a dot is kept whole.
  auto colon = message.find(": ");
  if (colon == std::string::npos) return "";
  std::string out, list = message.substr(colon + 2);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto end = list.find(", ", start);
    std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto dot = item.find('.');
    out += (out.empty() ? "" : ", ") + (dot == std::string::npos ? item : item.substr(dot + 1));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}
}  // namespace

using common::noRecord;

SqliteTable::SqliteTable(std::shared_ptr<Core> connection, Catalog tableCatalog, bool writable)
    : TableBase(std::move(connection), std::move(tableCatalog), writable) {
  const auto& d = core()->dialect();
  // The rowid leads the select list, so field i comes back as result column i + 1, which rows()
  // depends on.
  std::string select = kRowid;
  for (const FieldDef& f : catalog().fields) {
    columns_.push_back(d.quoteIdentifier(f.name));
    select += ", " + columns_.back();
  }
  shape_.dialect = &d;
  shape_.selectList = select;
  shape_.source = quotedName();
  Error ignored;
  // Comes last because turning an order into SQL looks names up in columns_.
  setOrder(-1, ignored);
}

SqliteTable::~SqliteTable() {
  // The core is shared and may outlive this table, so locks still held are released here unless
  // the connection is already closed.
  if (!core()->closed())
    for (std::uint64_t offset : locks_) core()->lockFile().unlock(offset);
}

std::string SqliteTable::column(int field) const {
  return field < 0 ? kRowid : columns_[static_cast<std::size_t>(field)];
}

// Translates the cursor's parts into SQL expressions. A folded part becomes a fold function call
// around the column, which has to match an index's expression for SQLite to use that index.
void SqliteTable::rebuildShape() {
  shape_.parts.clear();
  for (const common::CursorPart& p : parts()) {
    std::string expr = column(p.field);
    if (p.folded) expr = core()->dialect().foldFunction() + "(" + expr + ")";
    // A rowid cannot be NULL, and a required field is taken not to be; stepSeeks then leaves out
    // its IS NULL seek.
    const bool notNull = p.field < 0 || catalog().fields[static_cast<std::size_t>(p.field)].required;
    shape_.parts.push_back({expr, p.descending, notNull});
  }
  shape_.filter = nullptr;
  // The lambda reads activeFilter() through `this` when a query is built, not when the shape is.
  if (filtering()) shape_.filter = [this](sql::SqlBuilder& b) { filter::emitFilter(activeFilter(), columns_, b); };
}

void SqliteTable::addIdentityParts(std::vector<common::CursorPart>& parts) const {
  parts.push_back(common::CursorPart{});  // the rowid breaks ties
}

Status SqliteTable::rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) {
  return core()->query(
      q,
      [&](sqlite3_stmt* s) {
        Row r;
        r.id.push_back(Value::integer(sqlite3_column_int64(s, 0)));
        r.values.reserve(catalog().fields.size());
        for (std::size_t i = 0; i < catalog().fields.size(); ++i)
          r.values.push_back(columnValue(s, static_cast<int>(i + 1), catalog().fields[i].type));
        out.push_back(std::move(r));
        return true;
      },
      err);
}

// An identity is a single integer, the rowid; methods such as stepRows and update read id[0] on
// that basis.
bool SqliteTable::identityFits(const std::vector<Value>& id) const { return id.size() == 1 && id[0].isInteger(); }

Status SqliteTable::first(Row& out, Error& err) { return oneRow(common::endQuery(shape_, true, 1), out, err); }
Status SqliteTable::last(Row& out, Error& err) { return oneRow(common::endQuery(shape_, false, 1), out, err); }

// Runs the seeks nearest first until `limit` rows are gathered. Rows already in `out` count toward
// the limit.
Status SqliteTable::stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err) {
  if (!checkRow(from, err)) return Status::Failed;
  std::vector<Value> position;
  for (const common::CursorPart& p : parts()) {
    if (p.field < 0) {
      position.push_back(from.id[0]);
    } else {
      const Value& v = from.values[static_cast<std::size_t>(p.field)];
      // The SQL side compares the folded column, so the position's text must be folded too; NULLs
      // and other types pass unchanged.
      position.push_back(p.folded && v.isText() ? Value::text(text::foldCase(v.asText())) : v);
    }
  }
  for (auto& seek : stepSeeks(shape_, position, forward, limit)) {
    const int wanted = limit - static_cast<int>(out.size());
    if (wanted <= 0) break;
    // The last parameter is the LIMIT: with a limit of 10 and 4 rows gathered, the next seek asks
    // for 6.
    seek.params().back() = Value::integer(wanted);
    if (rows(seek, out, err) != Status::Ok) return Status::Failed;
  }
  return Status::Ok;
}

Status SqliteTable::seekKey(const std::vector<Value>& key, Row& out, Error& err) {
  if (!checkKey(key, err)) return Status::Failed;
  // The key may cover only the leading parts of the order, but must not be longer than it, because
  // parts()[i] is read for each value.
  std::vector<Value> folded = key;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (parts()[i].folded && key[i].isText()) folded[i] = Value::text(text::foldCase(key[i].asText()));
  return oneRow(keyQuery(shape_, folded, 1), out, err);
}

Status SqliteTable::seekPrefix(int field, const std::string& prefix, Row& out, Error& err) {
  if (!checkPrefix(field, prefix, err)) return Status::Failed;
  const std::string fold = core()->dialect().foldFunction();
  const std::string folded = text::foldCase(prefix);
  const std::string expr = fold + "(" + column(field) + ")";
  if (foldedIndexOn(field)) {
    // A range on the folded index: [prefix, prefix with its last letter raised).
    auto upper = text::prefixUpperBound(folded);
    auto condition = [&](sql::SqlBuilder& b) {
      b << expr << " >= ";
      b.param(Value::text(folded));
      // With no upper bound the lower one is enough, since no text sorts after those that begin
      // with the prefix.
      if (upper) {
        b << " AND " << expr << " < ";
        b.param(Value::text(*upper));
      }
    };
    // Ordering by the indexed expression lets one index serve both the range and the sort; the
    // rowid decides between equal folded texts.
    return oneRow(common::conditionQuery(shape_, {{expr, false}, {kRowid, false}}, condition, 1), out, err);
  }
  // Without a folded index the start of each folded value is compared instead. substr() counts
  // characters, not bytes, so the prefix "éa", 3 bytes long, needs length 2.
  auto condition = [&](sql::SqlBuilder& b) {
    b << "substr(" << expr << ", 1, ";
    b.param(Value::integer(static_cast<std::int64_t>(text::codePointCount(folded))));
    b << ") = ";
    b.param(Value::text(folded));
  };
  return oneRow(common::conditionQuery(shape_, shape_.parts, condition, 1), out, err);
}

Status SqliteTable::readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err) {
  // Working on a copy drops the filter for this read alone. Rereads after a write need that, as
  // the written row may no longer match the filter.
  common::KeysetShape shape = shape_;
  if (!filtered) shape.filter = nullptr;
  auto condition = [&](sql::SqlBuilder& b) {
    b << kRowid << " = ";
    b.param(id[0]);
  };
  return oneRow(common::conditionQuery(shape, {{kRowid, false}}, condition, 1), out, err);
}

Status SqliteTable::count(std::int64_t& out, Error& err) {
  out = 0;
  // The comma expression stores the count, then returns false because there is only one row to
  // read.
  return core()->query(
      countQuery(shape_.filter), [&](sqlite3_stmt* s) { return out = sqlite3_column_int64(s, 0), false; }, err);
}

// Call it directly after the failed statement: it reads the connection's last error, which a
// further call on the connection can replace.
void SqliteTable::writeFailure(Error& err) const {
  sqlite3* db = core()->db();
  const int rc = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
  const std::string message = db ? sqlite3_errmsg(db) : "";
  switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
      err.set(code::kKeyViolation, "Key violation.");
      err.texts.push_back("Table '" + catalog().name + "' already holds a record with this key (" +
                          failedColumns(message) + ").");
      return;
    case SQLITE_CONSTRAINT_NOTNULL:
      err.set(code::kRequiredMissing, "Field '" + failedColumns(message) + "' must have a value.");
      err.texts.push_back("Table: " + catalog().name);
      return;
    case SQLITE_MISMATCH:
      err.set(code::kConstraint, "A value does not fit its field in table '" + catalog().name + "'.");
      return;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      err.set(code::kIo, "The database is busy; another user is writing to it.");
      err.texts.push_back("Table: " + catalog().name);
      return;
    default:
      // The low byte of an extended code is its primary code: a failed CHECK gives 275, and 275 &
      // 0xff is 19, SQLITE_CONSTRAINT.
      if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        err.set(code::kConstraint, "The database refused the change to table '" + catalog().name + "'.");
        err.texts.push_back(message);
      }
      return;  // keep the kIo error set by the core
  }
}

// Has to be asked before the statement runs, because SQLite itself reports no error for a NULL
// here and simply numbers the row.
bool SqliteTable::rowidKeyGiven(const Value* key, Error& err) const {
  if (catalog().rowidField < 0) return true;
  const FieldDef& field = catalog().fields[static_cast<std::size_t>(catalog().rowidField)];
  if (!field.required || (key && !key->isNull())) return true;
  err.set(code::kRequiredMissing, "Field '" + field.name + "' must have a value.");
  err.texts.push_back("Table: " + catalog().name);
  return false;
}

// The test keeps a negative rowidField from indexing `values`; the null passed instead is not
// taken for a missing key, as the other overload returns true first.
bool SqliteTable::rowidKeyGiven(const std::vector<Value>& values, Error& err) const {
  return rowidKeyGiven(catalog().rowidField < 0 ? nullptr : &values[static_cast<std::size_t>(catalog().rowidField)],
                       err);
}

Status SqliteTable::insert(const std::vector<Value>& values, Row& written, Error& err) {
  if (!checkWritable(err) || !checkValues(values, err) || !rowidKeyGiven(values, err)) return Status::Failed;
  sql::SqlBuilder q(core()->dialect());
  std::string names, marks;
  q << "INSERT INTO " << quotedName();
  std::vector<Value> params;
  // Names, marks and params grow together, so each "?" meets its own value; read-only fields are
  // left out of all three.
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    if (catalog().fields[i].readOnly) continue;
    names += (names.empty() ? "" : ", ") + columns_[i];
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(values[i]);
  }
  // SQLite accepts no empty column list, so a table without writable fields needs DEFAULT VALUES.
  std::string sql = names.empty() ? "INSERT INTO " + quotedName() + " DEFAULT VALUES"
                                  : "INSERT INTO " + quotedName() + " (" + names + ") VALUES (" + marks + ")";
  if (core()->execute(sql, params, err) != Status::Ok) {
    writeFailure(err);
    return Status::Failed;
  }
  // The new rowid must be fetched before another insert on this connection replaces it. A row that
  // cannot be read back counts as a failure.
  return readById({Value::integer(sqlite3_last_insert_rowid(core()->db()))}, false, written, err) == Status::Ok
             ? Status::Ok
             : Status::Failed;
}

Status SqliteTable::update(const Row& original, const std::vector<Value>& values, Row& written, Error& err) {
  if (!checkWritable(err) || !checkRow(original, err) || !checkValues(values, err) || !rowidKeyGiven(values, err))
    return Status::Failed;
  const std::int64_t rowid = original.id[0].asInteger();
  // Only a row still holding every value it was read with is changed.
  std::string sets, same = std::string(kRowid) + " = ?";
  std::vector<Value> params;
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    if (catalog().fields[i].readOnly) continue;
    sets += (sets.empty() ? "" : ", ") + columns_[i] + " = ?";
    params.push_back(values[i]);
  }
  // Parameters must follow the order of the text: new values for SET, then the rowid, then the
  // original values.
  params.push_back(Value::integer(rowid));
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    // IS, unlike =, matches NULL with NULL, so a field read as NULL does not make an untouched row
    // look changed.
    same += " AND " + columns_[i] + " IS ?";
    params.push_back(original.values[i]);
  }
  int changed = 0;
  if (!sets.empty()) {
    if (core()->execute("UPDATE " + quotedName() + " SET " + sets + " WHERE " + same, params, err, &changed) !=
        Status::Ok) {
      writeFailure(err);
      return Status::Failed;
    }
  }
  // Zero rows means the record is gone or differs from `original`, and rereading it by rowid tells
  // which. With no writable field no UPDATE ran, so finding the row is enough to go on.
  if (changed == 0) {
    Row current;
    Status st = readById(original.id, false, current, err);
    if (st == Status::Failed) return st;
    if (st == Status::NoRecord)
      return noRecord(err, "Record was deleted by another user (table '" + catalog().name + "').");
    if (!sets.empty()) {
      err.set(code::kRecordChanged, "Record was changed by another user.");
      err.texts.push_back("Table: " + catalog().name);
      return Status::Failed;
    }
  }
  // Writing the INTEGER PRIMARY KEY column moves the row to that rowid.
  std::int64_t newId = rowid;
  if (catalog().rowidField >= 0 && values[static_cast<std::size_t>(catalog().rowidField)].isInteger())
    newId = values[static_cast<std::size_t>(catalog().rowidField)].asInteger();
  return readById({Value::integer(newId)}, false, written, err) == Status::Ok ? Status::Ok : Status::Failed;
}

Status SqliteTable::remove(const Row& original, Error& err) {
  if (!checkWritable(err) || !checkRow(original, err)) return Status::Failed;
  int changed = 0;
  if (core()->execute("DELETE FROM " + quotedName() + " WHERE rowid = ?", {original.id[0]}, err, &changed) !=
      Status::Ok) {
    writeFailure(err);
    return Status::Failed;
  }
  // The rowid is the whole condition, so no deleted row means no record has it now.
  if (changed == 0) return notFound(err);
  return Status::Ok;
}

Status SqliteTable::lock(const Row& row, Error& err) {
  if (!checkLockable(row, err)) return Status::Failed;
  const auto offset = lockOffset(catalog().name, std::to_string(row.id[0].asInteger()));
  // Locking a row again succeeds without a second lock, so one unlock releases it however often it
  // was locked.
  if (locks_.count(offset)) return Status::Ok;
  const std::string key =
      common::keyText(catalog().fields, catalog().indexes, row, "rowid=" + std::to_string(row.id[0].asInteger()));
  if (core()->lockFile().lock(offset, catalog().name, key, err) != Status::Ok) return Status::Failed;
  // Recorded only after the lock is granted, so that unlock and the destructor do not release one
  // this table failed to get.
  locks_.insert(offset);
  return Status::Ok;
}

Status SqliteTable::unlock(const Row& row, Error& err) {
  if (!checkLockable(row, err)) return Status::Failed;
  const auto offset = lockOffset(catalog().name, std::to_string(row.id[0].asInteger()));
  // erase returns 0 for a row this table has not locked; the call then succeeds without touching
  // the lock file.
  if (locks_.erase(offset)) core()->lockFile().unlock(offset);
  return Status::Ok;
}

}  // namespace engine::sqlite
