// The Table interface, one open table and its keyset cursor, with what its
// calls bring back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"

namespace engine {

// What Table::post brings back besides its own answer: the written row, and
// the answers of the unlock and the re-read that followed the write.
struct PostAnswer {
  Row written;                       // as update() or insert() give it
  Status unlocked = Status::Ok;      // unlock(original); Ok when none was asked
  Error unlockError;                 // when `unlocked` is Failed
  Status reread = Status::NoRecord;  // reread(written): Ok, NoRecord or Failed
  Row again;                         // when `reread` is Ok
  Error rereadError;                 // when `reread` is not Ok
};

class Table;
class BulkInsert;      // engine/bulk_insert.h
class Administration;  // engine/administration.h

// A lookup that hangs on a table: the value of `field` in each record is
// searched for in `list` as list->seekKey({value}) would (the list's order,
// filter and comparison rules); a Null value finds nothing.
struct Lookup {
  int field = -1;
  const Table* list = nullptr;
};

// One open table: its catalog, the order and filter of its keyset cursor, and
// reads and writes by row identity.
//
// Navigation is stateless on the engine side: next/prior take the position
// to move from (the identity and values of a row, which need not exist any
// more), so any number of positions can share one Table. Every call is one
// indexed query (or a few single-row seeks); no call reads the whole table.
//
// Rules for every method below (exceptions are stated at the method):
// - Requires: the Engine that handed the table out has not been shut down.
//   A Row argument was read from this table (an identity of its form and one
//   value per field), else Failed with kBadArgument. Writes (insert, update,
//   remove) need writable(), else Failed with kReadOnly.
// - Outcomes follow the rule of the whole face (engine/api.h): Ok leaves
//   `err` meaning nothing; NoRecord (nothing was found) fills it with
//   kNoRecord and a text naming the table, whichever method answers it;
//   Failed fills it with the failure's code and texts. A Row out parameter
//   is left as the caller passed it unless the answer is Ok.
// - A row that is gone (deleted since it was read, by this or another user)
//   is never an error by itself: moves from it start where it stood in the
//   order; reread, update and remove answer NoRecord; lock and unlock work
//   on its identity without reading it. Methods that take no row (first,
//   last, seek*, count, insert) see only the rows stored now.
class Table {
 public:
  virtual ~Table() = default;

  virtual const std::string& name() const = 0;
  virtual const std::vector<FieldDef>& fields() const = 0;
  // Primary key first, then the other indexes in creation order.
  virtual const std::vector<IndexDef>& indexes() const = 0;
  virtual bool writable() const = 0;

  // Order by indexes()[index]; -1 orders by row identity alone (the order
  // of a new Table). Failed with kBadArgument for another number, or for an
  // index built on an expression; the order is then unchanged.
  virtual Status setOrder(int index, Error& err) = 0;
  // Parses a filter expression; an empty text clears it. Parse and type
  // errors are reported here, at once (kFilterSyntax, kFilterType,
  // kFilterField), and the filter in force stays. A new filter applies only
  // while setFilterActive(true).
  virtual Status setFilter(const std::string& expression, bool caseInsensitive, Error& err) = 0;
  // Turns the filter set by setFilter on or off for every later read.
  virtual void setFilterActive(bool active) = 0;

  // The first / last row of the current order that passes the filter;
  // NoRecord when there is none.
  virtual Status first(Row& out, Error& err) = 0;
  virtual Status last(Row& out, Error& err) = 0;
  // The row after / before `from` in the current order that passes the
  // filter; NoRecord at the end / start. `from` may be gone or filtered out:
  // the step starts from its values and identity.
  virtual Status next(const Row& from, Row& out, Error& err) = 0;
  virtual Status prior(const Row& from, Row& out, Error& err) = 0;
  // Up to `count` rows following `from` (forward) or preceding it (backward,
  // returned nearest first), `from` itself excluded; `from` may be gone.
  // `out` is cleared first: Ok with fewer rows (or none) at an end; on
  // Failed it may hold the rows read before the failure. count <= 0: Ok, empty.
  virtual Status scan(const Row& from, bool forward, int count, std::vector<Row>& out, Error& err) = 0;
  // The rows on both sides of `at` in one request: up to `before` rows
  // preceding it (nearest first) and up to `after` following it, as two
  // scans would give them; `at` may be gone. Both are cleared first; on
  // Failed they may hold some of the rows.
  virtual Status around(const Row& at, int before, int after, std::vector<Row>& preceding, std::vector<Row>& following,
                        Error& err) = 0;
  // First row in the order whose leading order fields equal `key`
  // (key.size() <= number of order fields, else Failed with kBadArgument).
  // Text compared with regard to case, except where the order is a
  // case-insensitive index (compared folded); a Null key part finds Null.
  // NoRecord when no row has the key.
  virtual Status seekKey(const std::vector<Value>& key, Row& out, Error& err) = 0;
  // First row whose field begins with `prefix`, ignoring case (Unicode case
  // folding). In the order of a case-insensitive index on the field where
  // the table has one, otherwise in the current order. Requires 0 <= field <
  // fields().size() (else Failed with kBadArgument). NoRecord when no row
  // begins with it.
  virtual Status seekPrefix(int field, const std::string& prefix, Row& out, Error& err) = 0;
  // seekPrefix and, in the same request, up to `reach` rows on each side of
  // the row found, as around() gives them. NoRecord (`out` as passed, both
  // empty) when no row begins with the prefix; the requirements of
  // seekPrefix apply.
  virtual Status seekPrefixAround(int field, const std::string& prefix, int reach, Row& out,
                                  std::vector<Row>& preceding, std::vector<Row>& following, Error& err) = 0;
  // Names the lookups of the records this table reads one at a time (first,
  // last, next, prior, seekKey, seekPrefix, reread). A driver that can read
  // them in the same request (PostgreSQL, for lists open on the same
  // connection whose order starts with a field of the key's kind) gives each
  // such Row one LookupRow per lookup, as the list's seekKey would find it
  // at that moment, except that a Null key finds no row (found false): an
  // empty key names no list row, even where seekKey({Null}) would find one
  // whose field is Null. A caller that searches itself does the same. Otherwise (always on SQLite) the Row's `lookups`
  // is empty or the entry's `read` is false, and the caller searches the list itself. An empty list ends it.
  // kBadArgument for a field out of range or no list. Requires: every list Table outlives this table's reads with it
  // (until the lookups are set again).
  virtual Status setLookups(const std::vector<Lookup>& lookups, Error& err) = 0;
  // The row with this identity as stored now, if it passes the filter;
  // NoRecord when it is gone or filtered out.
  virtual Status reread(const Row& of, Row& out, Error& err) = 0;
  // The number of rows that pass the filter. `out` is 0 unless Ok.
  virtual Status count(std::int64_t& out, Error& err) = 0;

  // Values of a new record, with the table's defaults (Null where a field
  // has none); never fails.
  virtual std::vector<Value> blankValues() = 0;
  // Stores a new row; `written` is the row as stored (its identity, and the
  // values the database filled in). Requires one value per field; read-only
  // fields are not written. The filter does not apply. Failed with
  // kKeyViolation, kRequiredMissing or kConstraint when the database
  // refuses the values; never NoRecord.
  virtual Status insert(const std::vector<Value>& values, Row& written, Error& err) = 0;
  // Replaces the values of `original` when the stored row still holds
  // exactly its values; `written` is the row as stored afterwards. Failed
  // with kRecordChanged if the stored row differs from `original`; NoRecord
  // if it no longer exists; Failed with kKeyViolation,
  // kRequiredMissing or kConstraint when the database refuses the values.
  // A table whose every field is read-only has nothing to write: `written`
  // is the row as stored, whatever it holds now (NoRecord when it is gone).
  // The filter does not apply.
  virtual Status update(const Row& original, const std::vector<Value>& values, Row& written, Error& err) = 0;
  // A post in one request on a server: update(*original, values), or with a
  // null `original` insert(values), answering as they answer; once the row
  // is written, unlock(*original) when `unlock` is set, then reread() of
  // the written row, their answers in `answer`. Nothing follows a write
  // that failed or found no row: the lock is kept.
  virtual Status post(const Row* original, const std::vector<Value>& values, bool unlock, PostAnswer& answer,
                      Error& err) = 0;
  // reread(of), then lock() of the row read, in one request on a server:
  // NoRecord takes no lock; Failed with kRecordLocked when
  // another user holds it, `out` then as passed.
  virtual Status rereadAndLock(const Row& of, Row& out, Error& err) = 0;
  // The row seekKey(key) finds with up to `reach` rows on each side (as
  // around() gives them) or, when no row has the key or `key` is empty, the
  // first row with up to `reach` rows after it; in one request on a server.
  // `exact` tells which. NoRecord (`out` as passed, both empty) only when
  // no row passes the filter.
  virtual Status locateAround(const std::vector<Value>& key, int reach, Row& out, bool& exact,
                              std::vector<Row>& preceding, std::vector<Row>& following, Error& err) = 0;
  // Reading ahead, for a caller that keeps a window of records around the
  // one it shows. readAheadReach: how many records on each side are worth
  // it (0: none; a local file's step costs less than keeping them fresh).
  // readAhead: up to `count` rows after (forward) or before `from`, nearest
  // first, as scan() gives them but each with its lookups as next() and
  // prior() bring them; a null `from` starts at the first row (forward) or
  // the last one (backward), that row included. One request on a server;
  // `out` is cleared first.
  virtual int readAheadReach() const = 0;
  virtual Status readAhead(const Row* from, bool forward, int count, std::vector<Row>& out, Error& err) = 0;
  // Deletes the row with the identity of `original`, whatever its values
  // now; NoRecord if it no longer exists.
  virtual Status remove(const Row& original, Error& err) = 0;
  // Write lock on a record, visible to every other user of the database;
  // the row is not read, so a gone row can be locked. Locking a row this
  // table already holds is Ok. Failed with kRecordLocked when another
  // connection or process holds it. Held until unlock, until the Table is
  // destroyed or the engine shuts down (on a server, also until its session
  // is lost).
  virtual Status lock(const Row& row, Error& err) = 0;
  // Releases this table's lock on the row; Ok when it held none.
  virtual Status unlock(const Row& row, Error& err) = 0;

 private:
  // Many new records at once, started only through
  // Administration::startBulkInsert (engine/administration.h). A table of
  // a driver without a bulk load refuses.
  friend class Administration;
  virtual Status startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
    (void)fields;
    (void)out;
    err.set(code::kBadArgument, "Table '" + name() + "' takes no bulk insert.");
    return Status::Failed;
  }
};

}  // namespace engine
