// What every driver's open table shares: the catalog it reports, the checks
// of the caller's arguments (with their messages), the order and filter
// bookkeeping, and the cursor moves built on the driver's own row reading.
// A driver supplies how rows are read, stepped and identified.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "filter/FilterAst.h"
#include "filter/FilterParser.h"
#include "filter/SqlDialect.h"
#include "text/Utf8.h"

namespace engine::common {

inline Status noRecord(Error& err, const std::string& text) {
  err.set(code::kNoRecord, text);
  return Status::NoRecord;
}

// One part of a cursor order: a field (maybe folded) or a row identity column.
struct CursorPart {
  int field = -1;  // -1: the row identity column `idSlot`
  int idSlot = -1;
  bool folded = false;
  bool descending = false;
};

// CoreT: the driver's connection core (dialect(), usable(), closed()).
// CatalogT: the driver's catalog (name, fields, defaults, indexes, orders).
template <class CoreT, class CatalogT>
class TableBase : public Table {
 public:
  const std::string& name() const final { return cat_.name; }
  const std::vector<FieldDef>& fields() const final { return cat_.fields; }
  const std::vector<IndexDef>& indexes() const final { return cat_.indexes; }
  bool writable() const final { return writable_; }
  std::vector<Value> blankValues() final { return cat_.defaults; }

  Status setOrder(int index, Error& err) final {
    if (index < -1 || index >= static_cast<int>(cat_.indexes.size())) {
      err.set(code::kBadArgument, "Table '" + cat_.name + "' has no index number " + std::to_string(index) + ".");
      return Status::Failed;
    }
    std::vector<CursorPart> parts;
    if (index >= 0) {
      const auto& order = cat_.orders[static_cast<std::size_t>(index)];
      for (std::size_t i = 0; i < order.fields.size(); ++i) {
        const bool folded = order.fields[i] < 0;
        if (folded && order.foldedField < 0) {
          err.set(code::kBadArgument, "Index '" + cat_.indexes[static_cast<std::size_t>(index)].name +
                                          "' is built on an expression and cannot order a cursor.");
          return Status::Failed;
        }
        parts.push_back(CursorPart{folded ? order.foldedField : order.fields[i], -1, folded, order.descending[i]});
      }
    }
    orderFields_ = parts.size();
    // An order no two rows share needs nothing to break ties, so a step
    // backward is one seek, as a step forward is.
    if (!uniqueOrder(index)) addIdentityParts(parts);
    parts_ = std::move(parts);
    rebuildShape();
    return Status::Ok;
  }

  Status setFilter(const std::string& expression, bool caseInsensitive, Error& err) final {
    if (!checkText(expression, "The filter text", err)) return Status::Failed;
    std::unique_ptr<filter::FilterNode> parsed;
    if (filter::parseFilter(expression, cat_.fields, caseInsensitive, parsed, err) != Status::Ok) return Status::Failed;
    filter_ = std::move(parsed);
    rebuildShape();
    return Status::Ok;
  }

  void setFilterActive(bool active) final {
    filterActive_ = active;
    rebuildShape();
  }

  Status next(const Row& from, Row& out, Error& err) final { return stepOne(from, true, out, err); }
  Status prior(const Row& from, Row& out, Error& err) final { return stepOne(from, false, out, err); }

  Status scan(const Row& from, bool forward, int count, std::vector<Row>& out, Error& err) final {
    out.clear();
    if (count <= 0) return Status::Ok;
    return stepRows(from, forward, count, out, err);
  }

  // Two scans, one after the other; a driver that pays a round trip per
  // request sends them together.
  Status around(const Row& at, int before, int after, std::vector<Row>& preceding, std::vector<Row>& following,
                Error& err) override {
    preceding.clear();
    following.clear();
    if (!checkRow(at, err)) return Status::Failed;
    if (before > 0 && stepRows(at, false, before, preceding, err) != Status::Ok) return Status::Failed;
    if (after > 0 && stepRows(at, true, after, following, err) != Status::Ok) return Status::Failed;
    return Status::Ok;
  }

  Status seekPrefixAround(int field, const std::string& prefix, int reach, Row& out, std::vector<Row>& preceding,
                          std::vector<Row>& following, Error& err) override {
    preceding.clear();
    following.clear();
    const Status found = seekPrefix(field, prefix, out, err);
    if (found != Status::Ok) return found;
    return around(out, reach, reach, preceding, following, err);
  }

  // The steps one after another; a driver that pays a round trip per
  // request sends them together.
  Status post(const Row* original, const std::vector<Value>& values, bool unlock, PostAnswer& answer,
              Error& err) override {
    const Status st = original ? update(*original, values, answer.written, err) : insert(values, answer.written, err);
    if (st != Status::Ok) return st;
    answer.unlocked = original && unlock ? this->unlock(*original, answer.unlockError) : Status::Ok;
    answer.reread = reread(answer.written, answer.again, answer.rereadError);
    return Status::Ok;
  }
  Status rereadAndLock(const Row& of, Row& out, Error& err) override {
    Row row;
    const Status st = reread(of, row, err);
    if (st != Status::Ok) return st;
    if (lock(row, err) != Status::Ok) return Status::Failed;
    out = std::move(row);
    return Status::Ok;
  }
  Status locateAround(const std::vector<Value>& key, int reach, Row& out, bool& exact, std::vector<Row>& preceding,
                      std::vector<Row>& following, Error& err) override {
    preceding.clear();
    following.clear();
    exact = false;
    if (!key.empty()) {
      const Status found = seekKey(key, out, err);
      if (found == Status::Failed) return found;
      if (found == Status::Ok) {
        exact = true;
        return around(out, reach, reach, preceding, following, err);
      }
    }
    const Status first = this->first(out, err);
    if (first != Status::Ok) return first;
    return reach > 0 ? stepRows(out, true, reach, following, err) : Status::Ok;
  }

  // A local file reads no records ahead; the reads still serve a caller
  // that asks: the end row, then the rows after it.
  int readAheadReach() const override { return 0; }
  Status readAhead(const Row* from, bool forward, int count, std::vector<Row>& out, Error& err) override {
    out.clear();
    if (count <= 0) return Status::Ok;
    if (from) return checkRow(*from, err) ? stepRows(*from, forward, count, out, err) : Status::Failed;
    Row end;
    const Status st = forward ? first(end, err) : last(end, err);
    if (st != Status::Ok) return st == Status::NoRecord ? Status::Ok : st;
    out.push_back(end);
    if (count == 1) return Status::Ok;
    std::vector<Row> more;  // a driver's stepRows counts what its `out` holds
    if (stepRows(end, forward, count - 1, more, err) != Status::Ok) return Status::Failed;
    for (Row& row : more) out.push_back(std::move(row));
    return Status::Ok;
  }

  // Where a request costs no round trip, a lookup read with the record
  // saves nothing: the caller searches the list itself.
  Status setLookups(const std::vector<Lookup>& lookups, Error& err) override {
    return checkLookups(lookups, err) ? Status::Ok : Status::Failed;
  }

  Status reread(const Row& of, Row& out, Error& err) final {
    if (!checkRow(of, err)) return Status::Failed;
    Status st = readById(of.id, true, out, err);
    return st == Status::NoRecord ? notFound(err) : st;
  }

 protected:
  TableBase(std::shared_ptr<CoreT> core, CatalogT catalog, bool writable)
      : core_(std::move(core)), cat_(std::move(catalog)), writable_(writable) {
    quotedName_ = core_->dialect().quoteIdentifier(cat_.name);
  }

  // Appends the row identity parts that break ties in an order.
  virtual void addIdentityParts(std::vector<CursorPart>& parts) const = 0;
  // Rebuilds the driver's query shape from parts_ and the filter.
  virtual void rebuildShape() = 0;
  // Appends the rows `q` selects.
  virtual Status rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) = 0;
  // Appends up to `limit` rows after (forward) or before `from`, nearest first.
  virtual Status stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err) = 0;
  // The row with this identity; `filtered` applies the active filter.
  virtual Status readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err) = 0;
  // Whether a row identity has this table's form.
  virtual bool identityFits(const std::vector<Value>& id) const = 0;

  // NoRecord, with the error every NoRecord of a table carries.
  Status notFound(Error& err) const { return noRecord(err, "Record not found in table '" + cat_.name + "'."); }

  Status oneRow(const sql::SqlBuilder& q, Row& out, Error& err) {
    std::vector<Row> found;
    if (rows(q, found, err) != Status::Ok) return Status::Failed;
    if (found.empty()) return notFound(err);
    out = std::move(found.front());
    return Status::Ok;
  }

  bool checkRow(const Row& row, Error& err) const {
    if (identityFits(row.id) && row.values.size() == cat_.fields.size()) return true;
    err.set(code::kBadArgument, "The record given does not belong to table '" + cat_.name + "'.");
    return false;
  }

  bool checkWritable(Error& err) const {
    if (writable_) return true;
    err.set(code::kReadOnly, "Table '" + cat_.name + "' is open for reading only.");
    return false;
  }

  bool checkValues(const std::vector<Value>& values, Error& err) const {
    if (values.size() != cat_.fields.size()) {
      err.set(code::kBadArgument, "The record has " + std::to_string(values.size()) + " values; table '" + cat_.name +
                                      "' has " + std::to_string(cat_.fields.size()) + " fields.");
      return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i].isText() && !checkText(values[i].asText(), "The text for field '" + cat_.fields[i].name + "'", err))
        return false;
    return true;
  }

  // A search key names at most the order's own fields, whatever the driver
  // appends to break ties (a rowid, or nothing when the order is the key).
  bool checkKey(const std::vector<Value>& key, Error& err) const {
    if (key.size() > orderFields_) {
      err.set(code::kBadArgument,
              "The search key has more values than the order of table '" + cat_.name + "' has fields.");
      return false;
    }
    for (const Value& part : key)
      if (part.isText() && !checkText(part.asText(), "The search key", err)) return false;
    return true;
  }

  // Every text the engine writes or searches for passes here first, so both
  // drivers refuse the same bytes with the same message.
  bool checkText(const std::string& text, const std::string& what, Error& err) const {
    const std::string fault = text::textFault(text);
    if (fault.empty()) return true;
    err.set(code::kBadArgument, what + " " + fault + ".");
    err.texts.push_back("Table: " + cat_.name);
    return false;
  }

  // The fields a bulk insert writes: at least one, each once, none read-only.
  bool checkBulkFields(const std::vector<int>& fields, Error& err) const {
    if (!checkWritable(err)) return false;
    if (fields.empty()) {
      err.set(code::kBadArgument, "A bulk insert into table '" + cat_.name + "' names no field.");
      return false;
    }
    std::vector<bool> seen(cat_.fields.size());
    for (int field : fields) {
      if (!checkField(field, err)) return false;
      const FieldDef& def = cat_.fields[static_cast<std::size_t>(field)];
      if (def.readOnly || seen[static_cast<std::size_t>(field)]) {
        err.set(code::kBadArgument, "Field '" + def.name + "' cannot be written " +
                                        (def.readOnly ? "(it is read-only)." : "twice in one record."));
        return false;
      }
      seen[static_cast<std::size_t>(field)] = true;
    }
    return true;
  }

  bool checkPrefix(int field, const std::string& prefix, Error& err) const {
    return checkField(field, err) && checkText(prefix, "The search text", err);
  }

  bool checkLookups(const std::vector<Lookup>& lookups, Error& err) const {
    for (const Lookup& l : lookups) {
      if (!checkField(l.field, err)) return false;
      if (!l.list) {
        err.set(code::kBadArgument, "A lookup on table '" + cat_.name + "' names no list table.");
        return false;
      }
    }
    return true;
  }

  bool checkField(int field, Error& err) const {
    if (field >= 0 && field < static_cast<int>(cat_.fields.size())) return true;
    err.set(code::kBadArgument, "Table '" + cat_.name + "' has no field number " + std::to_string(field) + ".");
    return false;
  }

  // Whether the index orders every row apart: a primary or unique index on
  // fields that cannot be NULL, compared as stored.
  bool uniqueOrder(int index) const {
    if (index < 0) return false;
    const IndexDef& def = cat_.indexes[static_cast<std::size_t>(index)];
    const auto& order = cat_.orders[static_cast<std::size_t>(index)];
    if (!(def.primary || def.unique)) return false;
    for (int field : order.fields)
      if (field < 0 || !cat_.fields[static_cast<std::size_t>(field)].required) return false;
    return true;
  }

  // Whether a case-insensitive index starts with this field.
  bool foldedIndexOn(int field) const {
    const std::string& fieldName = cat_.fields[static_cast<std::size_t>(field)].name;
    bool indexed = false;
    for (const IndexDef& ix : cat_.indexes) indexed = indexed || (ix.caseInsensitive && ix.fields[0] == fieldName);
    return indexed;
  }

  // A record lock needs a row of this table and an open connection.
  bool checkLockable(const Row& row, Error& err) const { return checkRow(row, err) && core_->usable(err); }

  // SELECT count(*) over the table, under `filter` when it is set.
  sql::SqlBuilder countQuery(const std::function<void(sql::SqlBuilder&)>& filter) const {
    sql::SqlBuilder q(core_->dialect());
    q << "SELECT count(*) FROM " << quotedName_;
    if (filter) {
      q << " WHERE ";
      filter(q);
    }
    return q;
  }

  bool filtering() const { return filter_ && filterActive_; }
  const filter::FilterNode& activeFilter() const { return *filter_; }

  const std::shared_ptr<CoreT>& core() const { return core_; }
  const CatalogT& catalog() const { return cat_; }
  // The table's name as the driver's SQL writes it.
  const std::string& quotedName() const { return quotedName_; }
  // The order's parts, then those that break its ties (setOrder).
  const std::vector<CursorPart>& parts() const { return parts_; }
  // The leading parts() that come from the order itself.
  std::size_t orderFields() const { return orderFields_; }

 private:
  std::shared_ptr<CoreT> core_;
  CatalogT cat_;
  bool writable_;
  std::string quotedName_;
  std::vector<CursorPart> parts_;
  std::size_t orderFields_ = 0;

  Status stepOne(const Row& from, bool forward, Row& out, Error& err) {
    std::vector<Row> found;
    if (stepRows(from, forward, 1, found, err) != Status::Ok) return Status::Failed;
    if (found.empty()) return notFound(err);
    out = std::move(found.front());
    return Status::Ok;
  }

  std::unique_ptr<filter::FilterNode> filter_;
  bool filterActive_ = false;
};

}  // namespace engine::common
