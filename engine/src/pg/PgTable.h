// One open PostgreSQL table: catalog, keyset cursor queries, writes by row
// identity, and record locks as session-level advisory locks.
#pragma once

#include <memory>
#include <optional>
#include <set>

#include "common/TableBase.h"
#include "pg/PgCatalog.h"
#include "pg/PgCore.h"
#include "pg/PgKeyset.h"

namespace engine {
class BulkInsert;  // engine/bulk_insert.h
}  // namespace engine

namespace engine::pg {

class PgTable final : public common::TableBase<Core, Catalog> {
 public:
  // Records worth reading on each side of the shown one: a round trip
  // brings 32 about as fast as one.
  static constexpr int kReadAheadReach = 32;

  PgTable(std::shared_ptr<Core> core, Catalog catalog, bool writable);
  ~PgTable() override;

  Status first(Row& out, Error& err) override;
  Status last(Row& out, Error& err) override;
  Status seekKey(const std::vector<Value>& key, Row& out, Error& err) override;
  Status seekPrefix(int field, const std::string& prefix, Row& out, Error& err) override;
  Status around(const Row& at, int before, int after, std::vector<Row>& preceding, std::vector<Row>& following,
                Error& err) override;
  Status seekPrefixAround(int field, const std::string& prefix, int reach, Row& out, std::vector<Row>& preceding,
                          std::vector<Row>& following, Error& err) override;
  Status count(std::int64_t& out, Error& err) override;
  int readAheadReach() const override { return kReadAheadReach; }
  Status readAhead(const Row* from, bool forward, int count, std::vector<Row>& out, Error& err) override;
  Status setLookups(const std::vector<Lookup>& lookups, Error& err) override;

  Status insert(const std::vector<Value>& values, Row& written, Error& err) override;
  Status update(const Row& original, const std::vector<Value>& values, Row& written, Error& err) override;
  Status remove(const Row& original, Error& err) override;
  Status lock(const Row& row, Error& err) override;
  // In one exchange each (PgPost.cpp).
  Status post(const Row* original, const std::vector<Value>& values, bool unlock, PostAnswer& answer,
              Error& err) override;
  Status rereadAndLock(const Row& of, Row& out, Error& err) override;
  Status locateAround(const std::vector<Value>& key, int reach, Row& out, bool& exact, std::vector<Row>& preceding,
                      std::vector<Row>& following, Error& err) override;
  Status unlock(const Row& row, Error& err) override;

  // The statement of first(), its rows appended to `out`, for a connection
  // that reads several tables' first rows in one exchange.
  Statement firstStatement(std::vector<Row>& out) const {
    return lookedStatement(common::endQuery(shape_, true, 1), out);
  }
  bool onCore(const Core* other) const { return core().get() == other; }
  // Record locks taken in the session that is (or was last) open.
  bool holdsLocks() const { return !locks_.empty(); }

  // See Administration::startBulkInsert.
  Status startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) override;

  // What a table whose records are read with their lookups needs of this
  // one as the list: whether it is open on the same connection, whether its
  // order can search a key, its query shape, and how its columns decode.
  class AsList {
   public:
    explicit AsList(const PgTable& list) : list_(list) {}
    // Its number on `core`; 0 when it is open on another connection.
    int numberOn(const std::shared_ptr<Core>& core) const { return list_.core() == core ? list_.number_ : 0; }
    bool servesLookupOf(FieldType key) const { return list_.servesLookupOf(key); }
    const common::KeysetShape& shape() const { return list_.shape_; }
    // The list's row whose columns start at `offset` of a result row.
    Row decode(const ResultRow& r, int offset) const { return list_.decode(r, offset); }
    int columnCount() const { return list_.columnCount(); }

   private:
    const PgTable& list_;
  };
  AsList asList() const { return AsList(*this); }

 private:
  friend class PgBulkInsert;

  // The row identity columns not already in the order break ties.
  void addIdentityParts(std::vector<common::CursorPart>& parts) const override;
  void rebuildShape() override;
  common::OrderPart orderPart(const common::CursorPart& p) const;
  Status rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) override;
  // A statement of an exchange whose result rows are appended to `out`.
  Statement rowsStatement(const sql::SqlBuilder& q, std::vector<Row>& out) const;
  // The row whose columns start at `offset` (identity, then fields).
  Row decode(const ResultRow& r, int offset = 0) const;
  int columnCount() const { return static_cast<int>(catalog().identity.exprs.size() + catalog().fields.size()); }
  // "_events_c0, _events_c1, ...": one name per selected column, since an
  // identity column is also a field.
  std::string columnAliases() const;
  // Rows read one at a time, with their lookups (PgLookups.cpp).
  Status looked(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err);
  Statement lookedStatement(const sql::SqlBuilder& q, std::vector<Row>& out) const;
  Status oneLooked(const sql::SqlBuilder& q, Row& out, Error& err);
  // Whether a key of this type can be searched for in this table's order
  // as seekKey searches, by the server comparing the two columns.
  bool servesLookupOf(FieldType key) const;
  // The values of the order's parts in `row`.
  std::vector<Value> positionOf(const Row& row) const;
  // The row `found` finds as a WITH clause for the steps to either side of
  // it on the server, and its order's parts read from that clause.
  sql::SqlBuilder foundHead(const sql::SqlBuilder& found, std::vector<std::string>& position) const;
  // The first row whose field begins with `prefix`, as seekPrefix reads it.
  sql::SqlBuilder prefixQuery(int field, const std::string& prefix) const;
  Status stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err) override;
  Status readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err) override;
  bool identityFits(const std::vector<Value>& id) const override;
  void identityCondition(sql::SqlBuilder& b, const std::vector<Value>& id) const;
  void writeFailure(Error& err) const;
  // The INSERT and UPDATE of a write, `extra` added to what they return;
  // updateQuery is false when no field can be written.
  sql::SqlBuilder insertQuery(const std::vector<Value>& values, const std::string& extra = "") const;
  bool updateQuery(const Row& original, const std::vector<Value>& values, const std::string& extra,
                   sql::SqlBuilder& q) const;
  // After a failed insert: the error in the program's words, or the row
  // found saved by the first try of a retried one.
  Status insertFailed(const std::vector<Value>& values, Row& written, Error& err);
  // After an update that changed no row: `found`/`current` is the row as
  // stored under the original identity.
  Status updateMissed(const std::vector<Value>& values, bool retried, Status found, Row& current, Row& written,
                      Error& err);
  // The identity a write of these values gives the row, when it follows
  // from them (a key of written fields); none for a row number the server
  // gives.
  std::optional<std::vector<Value>> identityOf(const Row* original, const std::vector<Value>& values) const;
  // The statement that reads the row with this identity as reread does.
  sql::SqlBuilder byIdQuery(const std::vector<Value>& id, bool filtered) const;
  std::int32_t lockKey(const Row& row) const;
  // After the session was opened again, the locks held in the old one are
  // gone: they count as lost until taken again.
  void noticeNewSession();
  // Before a write: a new session if the old one was lost, and the record's
  // lost lock taken again (refused when another user holds it meanwhile).
  Status relockForWrite(const Row& row, Error& err);
  // Notes the answer of a try for the row's lock: refused when another
  // user holds it.
  Status noteLock(std::int32_t key, bool taken, Error& err);

  std::string returning_;
  std::vector<std::string> columns_;  // per field; COLLATE "C" where the column has another
  common::KeysetShape shape_;
  // A lookup: the field, and its list's number on the connection (0 when
  // the list cannot be read with the row).
  struct LookupLink {
    int field = -1;
    int list = 0;
  };
  std::vector<LookupLink> lookups_;
  int number_ = 0;  // on the connection
  // The last write whose answer was lost with the connection: it may have
  // been saved. The same write made again finds it done instead of refusing.
  struct UnsureWrite {
    enum class Kind { Insert, Update, Remove } kind;
    std::vector<Value> id;      // update, remove
    std::vector<Value> values;  // insert, update
  };
  std::optional<UnsureWrite> unsure_;
  // Notes a write that failed with an unknown outcome, or forgets the last.
  void noteOutcome(const Error& err, UnsureWrite write);
  // Whether `stored` holds what the write asked for (read-only fields aside).
  bool holdsValues(const Row& stored, const std::vector<Value>& values) const;
  // The row stored under the primary key these values give, when it holds them.
  bool foundAsInserted(const std::vector<Value>& values, Row& out);
  std::set<std::int32_t> locks_;  // held in session `lockSession_`
  std::set<std::int32_t> lost_;   // held before the session was lost
  int lockSession_ = 0;
  std::uint64_t posts_ = 0;  // tells this table's posts apart on the session
};

}  // namespace engine::pg
