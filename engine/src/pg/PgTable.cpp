/*
 * Turns cursor moves, searches, writes and record locks on one PostgreSQL table into SQL and runs
 * it on the shared core. Reads start from shape_, which rebuildShape fills from the current order
 * and filter. Statements select the identity expressions first and the fields after them, the
 * layout decode relies on, and writes return the same list. Writes go by row identity; a write
 * whose answer was lost is kept in unsure_, so that repeating it can be recognised as already
 * done. Locks belong to a server session, so locks_ and lost_ are brought up to date with
 * noticeNewSession before they are used.
 */
#include "pg/PgTable.h"

#include <regex>
#include <tuple>

#include "filter/FilterSql.h"
#include "pg/PgLockHolder.h"
#include "text/Fold.h"

namespace engine::pg {

namespace {
// The server's detail "Key (a, b)=(1, 2) already exists." -> "a, b".
std::string keyColumns(const std::string& detail) {
  // The key part may itself hold parentheses, because its end is marked by ")=(" and not by ")"
  // alone: "Key (lower(name))=(x) already exists." gives "lower(name)". Quotes around column names
  // are dropped, and a detail of another form gives an empty string.
  static const std::regex key(R"re(^Key \((.*)\)=\()re");
  std::smatch m;
  if (!std::regex_search(detail, m, key)) return "";
  return std::regex_replace(m[1].str(), std::regex("\""), "");
}
}  // namespace

using common::CursorPart;
using common::KeysetShape;
using common::OrderPart;
using common::noRecord;

// The select list, columns_ and the shape's fixed members are filled before setOrder, because
// orderPart and the queries read them. A failure of setOrder is not reported from here.
PgTable::PgTable(std::shared_ptr<Core> connection, Catalog tableCatalog, bool writable)
    : TableBase(std::move(connection), std::move(tableCatalog), writable) {
  const auto& d = core()->dialect();
  std::string select;
  // Identity expressions lead the list. With identity id and fields id and name it becomes: id,
  // "id", "name", so an identity column can appear twice. Fields are added with a leading comma,
  // which relies on at least one identity expression.
  for (const std::string& e : catalog().identity.exprs) select += (select.empty() ? "" : ", ") + e;
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    // The select list takes the bare quoted name; only columns_, used for ordering and filtering,
    // carries the collation.
    const std::string quoted = d.quoteIdentifier(catalog().fields[i].name);
    select += ", " + quoted;
    // Text keys compare by code point, as in the SQLite driver.
    columns_.push_back(catalog().foreignCollation[i] ? quoted + " COLLATE \"C\"" : quoted);
  }
  // RETURNING uses the select list unchanged, so decode can read a written row just like a
  // selected one.
  returning_ = select;
  shape_.dialect = &d;
  shape_.selectList = select;
  shape_.source = quotedName();
  lockSession_ = core()->session();
  // The core receives a raw pointer to this table, so the destructor must remove it under this
  // number.
  number_ = core()->addTable(this);
  Error ignored;
  setOrder(-1, ignored);
}

PgTable::~PgTable() {
  core()->removeTable(number_);
  Error ignored;
  // Given back without waiting long: a session the server no longer hears
  // from ends on the server, and its locks with it.
  core()->whileClosing([&] {
    // The connection and session are tested again for each key, since a query in this loop can
    // itself lose the connection. Keys in lost_ need no release: their session has already ended.
    for (std::int32_t key : locks_)
      if (core()->connected() && core()->session() == lockSession_)
        core()->query(kFreeRecordLock, recordLockParams(catalog().oid, key), nullptr, ignored);
    return 0;
  });
}

// Only a write that may have been saved is remembered. Any other failure replaces that memory with
// nothing, so a later write is not mistaken for a repeat.
void PgTable::noteOutcome(const Error& err, UnsureWrite write) {
  if (err.code == code::kOutcomeUnknown) unsure_ = std::move(write);
  else unsure_.reset();
}

// The size test comes first because the loop indexes both rows and the catalog by the same
// position. Read-only fields are skipped, as the write never set them.
bool PgTable::holdsValues(const Row& stored, const std::vector<Value>& values) const {
  if (stored.values.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!catalog().fields[i].readOnly && !(stored.values[i] == values[i])) return false;
  return true;
}

// An identity expression with no field behind it counts as never NULL; a field does so only when
// it is required. The last member names the fold function, so that a value compared with a folded
// part can be folded by the server too.
OrderPart PgTable::orderPart(const CursorPart& p) const {
  if (p.field < 0)
    return OrderPart{catalog().identity.exprs[static_cast<std::size_t>(p.idSlot)], p.descending, true, ""};
  const auto f = static_cast<std::size_t>(p.field);
  if (!p.folded) return OrderPart{columns_[f], p.descending, catalog().fields[f].required, ""};
  const std::string fold = core()->dialect().foldFunction();
  // The fold is applied to the bare column and the collation added after it, so the folded result
  // is what compares by code point.
  std::string expr = fold + "(" + core()->dialect().quoteIdentifier(catalog().fields[f].name) + ")";
  if (catalog().foreignCollation[f]) expr += " COLLATE \"C\"";
  return OrderPart{expr, p.descending, catalog().fields[f].required, fold};
}

// The filter callback captures this table and asks for activeFilter when the SQL is built, not
// now. A null callback means that no filter applies, and copies of the shape still refer to this
// table.
void PgTable::rebuildShape() {
  shape_.parts.clear();
  for (const CursorPart& p : parts()) shape_.parts.push_back(orderPart(p));
  shape_.filter = nullptr;
  if (filtering()) shape_.filter = [this](sql::SqlBuilder& b) { filter::emitFilter(activeFilter(), columns_, b); };
}

void PgTable::addIdentityParts(std::vector<CursorPart>& parts) const {
  // The row identity breaks ties; key columns already in the order are not repeated.
  for (std::size_t k = 0; k < catalog().identity.exprs.size(); ++k) {
    const int f = catalog().identity.fields[k];
    bool present = false;
    // A folded part does not count as the key column being present: "Ab" and "AB" fold alike, so
    // the plain column is still needed to tell the rows apart. An identity without a field has no
    // match here and is added by its slot.
    for (const CursorPart& p : parts) present = present || (f >= 0 && p.field == f && !p.folded);
    if (!present)
      parts.push_back(f >= 0 ? CursorPart{f, -1, false, false} : CursorPart{-1, static_cast<int>(k), false, false});
  }
}

// With one identity expression, two fields and offset 3, the identity is column 3 and the fields
// are columns 4 and 5.
Row PgTable::decode(const ResultRow& r, int offset) const {
  const int ids = static_cast<int>(catalog().identity.exprs.size());
  Row row;
  for (int k = 0; k < ids; ++k) {
    // An identity that is also a field takes the field's type. Without one, ctid, the server's
    // physical row position such as "(0,1)", is kept as text, and another expression is read as a
    // 32-bit integer.
    const int f = catalog().identity.fields[static_cast<std::size_t>(k)];
    if (f >= 0) row.id.push_back(r.value(offset + k, catalog().fields[static_cast<std::size_t>(f)].type));
    else if (catalog().identity.exprs[0] == "ctid") row.id.push_back(Value::text(r.text(offset + k)));
    else row.id.push_back(r.value(offset + k, FieldType::Int32));
  }
  row.values.reserve(catalog().fields.size());
  for (std::size_t i = 0; i < catalog().fields.size(); ++i)
    row.values.push_back(r.value(offset + ids + static_cast<int>(i), catalog().fields[i].type));
  return row;
}

std::string PgTable::columnAliases() const {
  std::string names;
  for (int c = 0; c < columnCount(); ++c) names += (c ? ", _events_c" : "_events_c") + std::to_string(c);
  return names;
}

// The callback keeps a reference to `out` and to this table, so both must outlive the run of the
// statement. Rows are appended; clearing is up to the caller.
Statement PgTable::rowsStatement(const sql::SqlBuilder& q, std::vector<Row>& out) const {
  return Statement{q.sql(), q.params(), [this, &out](const ResultRow& r) { out.push_back(decode(r)); }, nullptr};
}

Status PgTable::rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) {
  return core()->run({rowsStatement(q, out)}, err);
}

bool PgTable::identityFits(const std::vector<Value>& id) const { return id.size() == catalog().identity.exprs.size(); }

Status PgTable::first(Row& out, Error& err) { return oneLooked(common::endQuery(shape_, true, 1), out, err); }
Status PgTable::last(Row& out, Error& err) { return oneLooked(common::endQuery(shape_, false, 1), out, err); }

// Values come in the order of parts(), the same order rebuildShape uses for shape_.parts, so the
// two match by index. A folded part gets the stored, unfolded value.
std::vector<Value> PgTable::positionOf(const Row& row) const {
  std::vector<Value> position;
  for (const CursorPart& p : parts())
    position.push_back(p.field < 0 ? row.id[static_cast<std::size_t>(p.idSlot)]
                                   : row.values[static_cast<std::size_t>(p.field)]);
  return position;
}

Status PgTable::stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err) {
  if (!checkRow(from, err)) return Status::Failed;
  sql::SqlBuilder q = stepQuery(shape_, positionOf(from), forward, limit);
  // An empty statement means there is nothing to ask the server: the step succeeds and adds no
  // rows.
  if (q.sql().empty()) return Status::Ok;
  // A step of one row (next, prior) brings the record's lookups along.
  return limit == 1 ? looked(q, out, err) : rows(q, out, err);
}

// Without a starting row the read begins at an end of the order: the first rows when going
// forward, the last ones otherwise. A count of zero or less clears `out` and sends nothing.
Status PgTable::readAhead(const Row* from, bool forward, int count, std::vector<Row>& out, Error& err) {
  out.clear();
  if (count <= 0) return Status::Ok;
  if (from && !checkRow(*from, err)) return Status::Failed;
  const sql::SqlBuilder q =
      from ? stepQuery(shape_, positionOf(*from), forward, count) : common::endQuery(shape_, forward, count);
  return q.sql().empty() ? Status::Ok : looked(q, out, err);
}

// Both sides go to the server in one exchange. A side with a limit of zero or less is left out, so
// before 0 and after 5 sends a single statement, and two such limits send none.
Status PgTable::around(const Row& at, int before, int after, std::vector<Row>& preceding, std::vector<Row>& following,
                       Error& err) {
  preceding.clear();
  following.clear();
  if (!checkRow(at, err)) return Status::Failed;
  const std::vector<Value> position = positionOf(at);
  std::vector<Statement> both;
  for (const auto& [forward, limit, out] :
       {std::tuple(false, before, &preceding), std::tuple(true, after, &following)}) {
    if (limit <= 0) continue;
    sql::SqlBuilder q = stepQuery(shape_, position, forward, limit);
    if (!q.sql().empty()) both.push_back(rowsStatement(q, *out));
  }
  return both.empty() ? Status::Ok : core()->run(both, err);
}

Status PgTable::seekKey(const std::vector<Value>& key, Row& out, Error& err) {
  if (!checkKey(key, err)) return Status::Failed;
  return oneLooked(keyQuery(shape_, key, 1), out, err);
}

sql::SqlBuilder PgTable::prefixQuery(int field, const std::string& prefix) const {
  const OrderPart folded = orderPart(CursorPart{field, -1, true, false});
  // The server folds the prefix as it folds the column, so both always agree.
  if (foldedIndexOn(field)) {
    // A range on the folded index: [prefix, prefix followed by the highest code point).
    auto condition = [&](sql::SqlBuilder& b) {
      // The prefix is bound once and its folded text used for both ends of the range. For "ab" the
      // range takes in "ab" and "abz" but stops before "ac".
      const std::string p = folded.param(b.bind(Value::text(prefix)));
      b << folded.expr << " >= " << p << " AND " << folded.expr << " < " << p << " || chr(1114111)";
    };
    // Ordering by the folded field and then by the identity makes the single row returned the
    // lowest match of the range, whatever order the table is in.
    std::vector<OrderPart> order = {folded};
    for (std::size_t k = 0; k < catalog().identity.exprs.size(); ++k)
      order.push_back(orderPart(CursorPart{catalog().identity.fields[k], static_cast<int>(k), false, false}));
    return common::conditionQuery(shape_, order, condition, 1);
  }
  // Without such an index each candidate is tested by its folded beginning, and the table's
  // current order decides which match comes first.
  auto condition = [&](sql::SqlBuilder& b) {
    b << "starts_with(" << folded.expr << ", " << folded.param(b.bind(Value::text(prefix))) << ")";
  };
  return common::conditionQuery(shape_, shape_.parts, condition, 1);
}

Status PgTable::seekPrefix(int field, const std::string& prefix, Row& out, Error& err) {
  if (!checkPrefix(field, prefix, err)) return Status::Failed;
  return oneLooked(prefixQuery(field, prefix), out, err);
}

Status PgTable::seekPrefixAround(int field, const std::string& prefix, int reach, Row& out, std::vector<Row>& preceding,
                                 std::vector<Row>& following, Error& err) {
  preceding.clear();
  following.clear();
  // The neighbours are stepped to from the found row's position on the
  // server, which needs an order whose parts are never NULL; otherwise the
  // search and the neighbours are two requests.
  bool nullable = false;
  // One nullable part is enough to fall back to the base class. A required field or a row number
  // of the server's never counts as nullable.
  for (const OrderPart& p : shape_.parts) nullable = nullable || !p.notNull;
  if (nullable || reach <= 0) return TableBase::seekPrefixAround(field, prefix, reach, out, preceding, following, err);
  if (!checkPrefix(field, prefix, err)) return Status::Failed;

  const sql::SqlBuilder found = prefixQuery(field, prefix);
  std::vector<std::string> position;
  const sql::SqlBuilder head = foundHead(found, position);

  std::vector<Row> hit;
  // The search runs once for its own row and again inside the WITH clause of each step, all in one
  // exchange. When it finds nothing, the position subqueries yield NULL and `hit` stays empty,
  // which is reported as not found.
  const Status st = core()->run(
      {rowsStatement(found, hit), rowsStatement(stepQueryFrom(head, shape_, position, false, reach), preceding),
       rowsStatement(stepQueryFrom(head, shape_, position, true, reach), following)},
      err);
  if (st != Status::Ok) return st;
  if (hit.empty()) return notFound(err);
  out = std::move(hit.front());
  return Status::Ok;
}

sql::SqlBuilder PgTable::foundHead(const sql::SqlBuilder& found, std::vector<std::string>& position) const {
  // The found row under one column name per selected column (an identity
  // column is also a field), and the order's parts read from it.
  const std::size_t ids = catalog().identity.exprs.size();
  position.clear();
  for (const CursorPart& p : parts()) {
    // Fields follow the identity columns: with one identity expression, field 1 is column 2 and is
    // read as (SELECT _events_c2 FROM _events_found).
    const std::size_t column =
        p.field < 0 ? static_cast<std::size_t>(p.idSlot) : ids + static_cast<std::size_t>(p.field);
    position.push_back("(SELECT _events_c" + std::to_string(column) + " FROM _events_found)");
  }
  sql::SqlBuilder head(core()->dialect());
  head << "WITH _events_found(" << columnAliases() << ") AS (" << found.sql() << ") ";
  // The search's text is embedded with its parameter marks as they are, so its parameters must
  // come first in the list; those of the step are added behind them.
  head.params() = found.params();
  return head;
}

// Expects as many values as there are identity expressions, which identityFits tests. A key of two
// columns gives two comparisons joined by AND.
void PgTable::identityCondition(sql::SqlBuilder& b, const std::vector<Value>& id) const {
  for (std::size_t k = 0; k < id.size(); ++k) {
    if (k) b << " AND ";
    b << catalog().identity.exprs[k] << " = ";
    b.param(id[k]);
  }
}

sql::SqlBuilder PgTable::byIdQuery(const std::vector<Value>& id, bool filtered) const {
  // The filter is dropped on a copy, leaving shape_ as it is for later queries. Reading without it
  // tells a row the filter hides from one that is gone. No order is given, since an identity picks
  // out at most one row.
  KeysetShape shape = shape_;
  if (!filtered) shape.filter = nullptr;
  return common::conditionQuery(shape, {}, [&](sql::SqlBuilder& b) { identityCondition(b, id); }, 1);
}

Status PgTable::readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err) {
  return oneLooked(byIdQuery(id, filtered), out, err);
}

// Counts the rows that pass the active filter. `out` is set to zero first, so a failed query
// leaves zero there.
Status PgTable::count(std::int64_t& out, Error& err) {
  out = 0;
  return core()->query(countQuery(shape_.filter), [&](const ResultRow& r) { out = std::stoll(r.text(0)); }, err);
}

// Reads the core's last server state, so it must follow the failed statement before another one
// runs. When no state matches, err stays as it came, which is how the unknown-outcome code reaches
// noteOutcome.
void PgTable::writeFailure(Error& err) const {
  const std::string state = core()->lastState();
  const std::string server = core()->lastField(PG_DIAG_MESSAGE_PRIMARY);
  // The order of the tests matters: 23505 (unique) and 23502 (not null) belong to class 23,
  // integrity violations, and must be tested before it. Class 22 covers data errors such as a
  // number out of range.
  if (state == "23505") {
    err.set(code::kKeyViolation, "Key violation.");
    err.texts.push_back("Table '" + catalog().name + "' already holds a record with this key (" +
                        keyColumns(core()->lastField(PG_DIAG_MESSAGE_DETAIL)) + ").");
  } else if (state == "23502") {
    err.set(code::kRequiredMissing, "Field '" + core()->lastField(PG_DIAG_COLUMN_NAME) + "' must have a value.");
    err.texts.push_back("Table: " + catalog().name);
  } else if (state.starts_with("23")) {
    err.set(code::kConstraint, "The database refused the change to table '" + catalog().name + "'.");
    err.texts.push_back(server);
  } else if (state.starts_with("22")) {
    err.set(code::kConstraint, "A value does not fit its field in table '" + catalog().name + "'.");
    err.texts.push_back(server);
  } else if (state == "42501") {
    err.set(code::kReadOnly, "Table '" + catalog().name + "' may not be changed by this user.");
    err.texts.push_back(server);
  } else if (state == "40001" || state == "40P01" || state == "55P03") {
    err.set(code::kIo, "The database is busy; another user is writing to it.");
    err.texts.push_back("Table: " + catalog().name);
  }
  // Otherwise keep the kIo error with the server's text.
}

sql::SqlBuilder PgTable::insertQuery(const std::vector<Value>& values, const std::string& extra) const {
  const auto& d = core()->dialect();
  sql::SqlBuilder q(d);
  std::string names, marks;
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    if (catalog().fields[i].readOnly) continue;
    names += (names.empty() ? "" : ", ") + d.quoteIdentifier(catalog().fields[i].name);
    // Each name and its mark are added in the same pass, so they stay paired. With a read-only id
    // and the fields name and age, two names and two marks result.
    marks += (marks.empty() ? "" : ", ") + q.bind(values[i]);
  }
  q << "INSERT INTO " << quotedName();
  // PostgreSQL has no empty column list, so a table with only read-only fields is inserted through
  // DEFAULT VALUES. `extra` is appended directly to the returned list and must bring its own
  // comma.
  if (names.empty()) q << " DEFAULT VALUES";
  else q << " (" << names << ") VALUES (" << marks << ")";
  q << " RETURNING " << returning_ << extra;
  return q;
}

Status PgTable::insertFailed(const std::vector<Value>& values, Row& written, Error& err) {
  // The server's error is translated first, because the test for a retry below looks for the key
  // violation code this call sets.
  writeFailure(err);
  // The same row inserted again after its answer was lost: when the first
  // one was saved, its key is taken by exactly these values.
  const bool retried = unsure_ && unsure_->kind == UnsureWrite::Kind::Insert && unsure_->values == values;
  if (retried && err.code == code::kKeyViolation && foundAsInserted(values, written)) {
    unsure_.reset();
    return Status::Ok;
  }
  // The retry did not explain the failure: this insert is remembered if its own outcome is
  // unknown, otherwise the earlier write is forgotten.
  noteOutcome(err, {UnsureWrite::Kind::Insert, {}, values});
  return Status::Failed;
}

Status PgTable::insert(const std::vector<Value>& values, Row& written, Error& err) {
  if (!checkWritable(err) || !checkValues(values, err)) return Status::Failed;
  if (oneRow(insertQuery(values), written, err) == Status::Failed) return insertFailed(values, written, err);
  unsure_.reset();
  return Status::Ok;
}

// Builds the identity from the values just written and reads that row without the filter, which
// might hide it. `out` is changed only when the stored row holds all written values.
bool PgTable::foundAsInserted(const std::vector<Value>& values, Row& out) {
  std::vector<Value> id;
  for (int f : catalog().identity.fields) {
    if (f < 0) return false;  // a hidden row number: the row cannot be found by its values
    id.push_back(values[static_cast<std::size_t>(f)]);
  }
  Error ignored;
  Row stored;
  if (readById(id, false, stored, ignored) != Status::Ok || !holdsValues(stored, values)) return false;
  out = std::move(stored);
  return true;
}

bool PgTable::updateQuery(const Row& original, const std::vector<Value>& values, const std::string& extra,
                          sql::SqlBuilder& q) const {
  const auto& d = core()->dialect();
  // Only a row still holding every value it was read with is changed.
  std::string sets;
  for (std::size_t i = 0; i < catalog().fields.size(); ++i)
    if (!catalog().fields[i].readOnly)
      sets += (sets.empty() ? "" : ", ") + d.quoteIdentifier(catalog().fields[i].name) + " = " + q.bind(values[i]);
  // Nothing has been bound or added to the statement at this point, so the caller still has an
  // empty builder.
  if (sets.empty()) return false;
  q << "UPDATE " << quotedName() << " SET " << sets << " WHERE ";
  identityCondition(q, original.id);
  // Read-only fields are compared as well, so a change to one of them also makes the update miss.
  // IS NOT DISTINCT FROM treats two NULLs as equal; with "=" an unchanged row holding a NULL would
  // never match.
  for (std::size_t i = 0; i < catalog().fields.size(); ++i) {
    q << " AND " << d.quoteIdentifier(catalog().fields[i].name) << " IS NOT DISTINCT FROM ";
    q.param(original.values[i]);
  }
  q << " RETURNING " << returning_ << extra;
  return true;
}

// Tells apart why no row matched: the read itself failed, the row is gone, an earlier try had
// already written these values, or somebody else changed it. Only a retry may take equal values as
// its own success.
Status PgTable::updateMissed(const std::vector<Value>& values, bool retried, Status found, Row& current, Row& written,
                             Error& err) {
  if (found == Status::Failed) return found;
  if (found == Status::NoRecord)
    return noRecord(err, "Record was deleted by another user (table '" + catalog().name + "').");
  // The change made again after its answer was lost: the first one was saved.
  if (retried && holdsValues(current, values)) {
    written = std::move(current);
    return Status::Ok;
  }
  err.set(code::kRecordChanged, "Record was changed by another user.");
  err.texts.push_back("Table: " + catalog().name);
  return Status::Failed;
}

// The checks stop at the first failure, so a lost lock is taken again only for a write that is
// otherwise allowed, and nothing is written when that is refused.
Status PgTable::update(const Row& original, const std::vector<Value>& values, Row& written, Error& err) {
  if (!checkWritable(err) || !checkRow(original, err) || !checkValues(values, err) ||
      relockForWrite(original, err) != Status::Ok)
    return Status::Failed;
  sql::SqlBuilder q(core()->dialect());
  if (!updateQuery(original, values, "", q)) {
    // Nothing to write: the row as stored, as SQLite gives it.
    const Status st = readById(original.id, false, written, err);
    if (st == Status::NoRecord)
      return noRecord(err, "Record was deleted by another user (table '" + catalog().name + "').");
    return st;
  }
  Status st = oneRow(q, written, err);
  if (st == Status::Failed) {
    writeFailure(err);
    noteOutcome(err, {UnsureWrite::Kind::Update, original.id, values});
    return st;
  }
  // Has to be worked out before unsure_ is reset. Only the identity is compared here; updateMissed
  // compares the values with the stored row.
  const bool retried = unsure_ && unsure_->kind == UnsureWrite::Kind::Update && unsure_->id == original.id;
  unsure_.reset();
  if (st == Status::Ok) return st;
  Row current;
  // The filter is left out, so a row that no longer passes it is reported as changed and not as
  // deleted.
  st = readById(original.id, false, current, err);
  return updateMissed(values, retried, st, current, written, err);
}

Status PgTable::remove(const Row& original, Error& err) {
  if (!checkWritable(err) || !checkRow(original, err) || relockForWrite(original, err) != Status::Ok)
    return Status::Failed;
  sql::SqlBuilder q(core()->dialect());
  q << "DELETE FROM " << quotedName() << " WHERE ";
  // The identity alone selects the row. Unlike an update, a delete does not compare the other
  // fields with the values read earlier.
  identityCondition(q, original.id);
  long changed = 0;
  if (core()->query(q.sql(), q.params(), nullptr, err, &changed) != Status::Ok) {
    writeFailure(err);
    noteOutcome(err, {UnsureWrite::Kind::Remove, original.id, {}});
    return Status::Failed;
  }
  // Deleted again after the answer was lost: the first delete was saved.
  const bool retried = unsure_ && unsure_->kind == UnsureWrite::Kind::Remove && unsure_->id == original.id;
  unsure_.reset();
  // Zero deleted rows means the record was already gone, which counts as an error unless this
  // table's own earlier delete may have removed it.
  if (changed == 0 && !retried) return notFound(err);
  return Status::Ok;
}

// The key follows from the identity alone, so changing other fields leaves the record under the
// same lock.
std::int32_t PgTable::lockKey(const Row& row) const { return recordLockKey(row.id); }

// Must run before locks_ or lost_ is consulted. With keys 7 and 9 held and a new session open,
// both move to lost_ and locks_ becomes empty.
void PgTable::noticeNewSession() {
  if (lockSession_ == core()->session()) return;
  lost_.merge(locks_);
  locks_.clear();
  lockSession_ = core()->session();
}

Status PgTable::relockForWrite(const Row& row, Error& err) {
  if (!core()->reconnectIfLost(err)) return Status::Failed;
  noticeNewSession();
  // Only a record whose lock was lost costs a request here; one that was never locked is written
  // without taking a lock.
  return lost_.count(lockKey(row)) ? lock(row, err) : Status::Ok;
}

Status PgTable::lock(const Row& row, Error& err) {
  if (!checkLockable(row, err) || !core()->reconnectIfLost(err)) return Status::Failed;
  noticeNewSession();
  const std::int32_t key = lockKey(row);
  // PostgreSQL counts repeated session locks on the same key, and each would need its own release.
  // Asking only once keeps the single release in unlock sufficient.
  if (locks_.count(key)) return Status::Ok;
  // Stays false unless the server answers "t", its text form of true, so an answer without a row
  // counts as a refusal.
  bool taken = false;
  if (core()->query(
          takeRecordLock("$1", "$2", "$3"), recordLockParams(catalog().oid, key),
          [&](const ResultRow& r) { taken = r.text(0) == "t"; }, err) != Status::Ok)
    return Status::Failed;
  return noteLock(key, taken, err);
}

Status PgTable::noteLock(std::int32_t key, bool taken, Error& err) {
  if (!taken) {
    // The holder is looked up only after a refusal, and an empty answer just leaves that text out.
    // The key stays in lost_ if it was there, so the next write tries for the lock again.
    const std::string holder = recordLockHolder(*core(), catalog().oid, key);
    err.set(code::kRecordLocked, "Record locked by another user.");
    if (!holder.empty()) err.texts.push_back(holder);
    err.texts.push_back("Table: " + catalog().name);
    return Status::Failed;
  }
  lost_.erase(key);
  locks_.insert(key);
  return Status::Ok;
}

Status PgTable::unlock(const Row& row, Error& err) {
  if (!checkLockable(row, err)) return Status::Failed;
  noticeNewSession();
  const std::int32_t key = lockKey(row);
  lost_.erase(key);  // its session is gone, and the lock with it
  // The key is forgotten before the server is asked, so the record no longer counts as locked here
  // even when the release fails. Unlocking a record that is not held succeeds without a request.
  if (!locks_.erase(key)) return Status::Ok;
  // A session already lost holds no lock: nothing to connect again for.
  if (!core()->connected()) return Status::Ok;
  return core()->query(kFreeRecordLock, recordLockParams(catalog().oid, key), nullptr, err);
}

}  // namespace engine::pg
