// The lookups of a PostgreSQL table: a record read one at a time brings the
// list rows of its lookups in the same statement. The record's query becomes
// a derived table, and each list is searched by a LATERAL sub-select that
// is the list's own exact search (its order, filter and comparison), with
// the record's column in place of the bound key. The column is compared with
// "=", so a NULL key finds no row, as the interface promises.
#include "pg/PgTable.h"

namespace engine::pg {

namespace {

// Key types the server compares as seekKey compares a bound value with the
// list's column: integers with integers, text with text (a fixed-size text
// only with another, since char(n) compares without trailing blanks), any
// other type only with itself.
bool comparableKeys(FieldType a, FieldType b) {
  auto integer = [](FieldType t) { return t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::UInt16; };
  auto text = [](FieldType t) { return t == FieldType::VarChar || t == FieldType::Memo; };
  return a == b || (integer(a) && integer(b)) || (text(a) && text(b));
}

bool isText(FieldType t) { return t == FieldType::FixedChar || t == FieldType::VarChar || t == FieldType::Memo; }

}  // namespace

Status PgTable::setLookups(const std::vector<Lookup>& lookups, Error& err) {
  if (!checkLookups(lookups, err)) return Status::Failed;
  lookups_.clear();
  for (const Lookup& l : lookups) {
    const auto* list = dynamic_cast<const PgTable*>(l.list);
    lookups_.push_back({l.field, list ? list->asList().numberOn(core()) : 0});
  }
  return Status::Ok;
}

bool PgTable::servesLookupOf(FieldType key) const {
  if (orderFields() == 0) return false;  // ordered by row identity: seekKey takes no key
  return comparableKeys(key, catalog().fields[static_cast<std::size_t>(parts()[0].field)].type);
}

Statement PgTable::lookedStatement(const sql::SqlBuilder& q, std::vector<Row>& out) const {
  // The lists to read now: still open, and ordered so that seekKey could
  // search them for the key (their order may have changed since).
  std::vector<const PgTable*> lists;
  bool any = false;
  for (const LookupLink& l : lookups_) {
    const PgTable* list = l.list ? core()->table(l.list) : nullptr;
    const FieldType key = catalog().fields[static_cast<std::size_t>(l.field)].type;
    lists.push_back(list && list->asList().servesLookupOf(key) ? list : nullptr);
    any = any || lists.back();
  }
  const std::size_t lookupCount = lookups_.size();
  if (!any) {
    return Statement{q.sql(), q.params(),
                     [this, &out, lookupCount](const ResultRow& r) {
                       out.push_back(decode(r));
                       out.back().lookups.resize(lookupCount);
                     },
                     nullptr};
  }

  sql::SqlBuilder w(core()->dialect());
  w << "SELECT _events_row.*";
  for (std::size_t i = 0; i < lists.size(); ++i)
    if (lists[i]) w << ", _events_l" << std::to_string(i) << ".*";
  w << " FROM (" << q.sql() << ") AS _events_row(" << columnAliases() << ")";
  w.params() = q.params();
  const std::size_t ids = catalog().identity.exprs.size();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (!lists[i]) continue;
    const int field = lookups_[i].field;
    // Text compares by code point, as the list's own columns do.
    std::string key = "_events_row._events_c" + std::to_string(ids + static_cast<std::size_t>(field));
    if (isText(catalog().fields[static_cast<std::size_t>(field)].type)) key += " COLLATE \"C\"";
    w << " LEFT JOIN LATERAL (";
    appendKeyLookup(w, lists[i]->asList().shape(), key);
    w << ") AS _events_l" << std::to_string(i) << " ON true";
  }
  return Statement{w.sql(), w.params(),
                   [this, &out, lists, lookupCount](const ResultRow& r) {
                     Row row = decode(r);
                     row.lookups.resize(lookupCount);
                     int offset = columnCount();
                     for (std::size_t i = 0; i < lists.size(); ++i) {
                       if (!lists[i]) continue;
                       LookupRow& found = row.lookups[i];
                       found.read = true;
                       // A row identity is never NULL: NULL there is no row.
                       found.found = !r.isNull(offset);
                       if (found.found) {
                         Row listRow = lists[i]->asList().decode(r, offset);
                         found.id = std::move(listRow.id);
                         found.values = std::move(listRow.values);
                       }
                       offset += lists[i]->asList().columnCount();
                     }
                     out.push_back(std::move(row));
                   },
                   nullptr};
}

Status PgTable::looked(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) {
  return core()->run({lookedStatement(q, out)}, err);
}

Status PgTable::oneLooked(const sql::SqlBuilder& q, Row& out, Error& err) {
  std::vector<Row> found;
  if (looked(q, found, err) != Status::Ok) return Status::Failed;
  if (found.empty()) return notFound(err);
  out = std::move(found.front());
  return Status::Ok;
}

}  // namespace engine::pg
