// The database engine's interface, shared by the engine library, the program's
// data layer and the admin command.
//
// The engine is a shared library loaded at run time. Its one exported entry
// point, events_engine_start(), hands out an Engine object. No exception ever
// crosses this interface: every call that can fail returns a Status and fills
// an Error with a code and a chain of texts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Bumped whenever a class below changes its layout or virtual table.
inline constexpr std::uint32_t kApiVersion = 8;

// ---------------------------------------------------------------------------
// Error codes. Texts are the engine's own wording; codes are stable.
namespace code {
inline constexpr std::uint32_t kInitFailed = 0x2108;       // library missing or refused to start
inline constexpr std::uint32_t kVersionMismatch = 0x2109;  // library speaks another kApiVersion
inline constexpr std::uint32_t kConfigMissing = 0x2101;    // no configuration file
inline constexpr std::uint32_t kConfigInvalid = 0x2102;    // configuration file does not parse
inline constexpr std::uint32_t kAliasUnknown = 0x2103;     // alias not in the configuration
inline constexpr std::uint32_t kDriverUnknown = 0x2104;    // alias names a driver we do not have
inline constexpr std::uint32_t kConnectFailed = 0x2105;    // database file / server refused
inline constexpr std::uint32_t kLoginFailed = 0x2106;      // user name or password refused
inline constexpr std::uint32_t kTableNotFound = 0x2901;
inline constexpr std::uint32_t kReadOnly = 0x2902;          // table or file may only be read
inline constexpr std::uint32_t kNetworkFile = 0x290A;       // read only: a file not known to be local
inline constexpr std::uint32_t kPasswordRequired = 0x2903;  // table protected, no matching password
inline constexpr std::uint32_t kNoRecord = 0x2904;          // record not found (deleted meanwhile)
inline constexpr std::uint32_t kRecordLocked = 0x2905;      // record locked by another user
inline constexpr std::uint32_t kRecordChanged = 0x2906;     // record changed by another user since read
inline constexpr std::uint32_t kKeyViolation = 0x2907;      // unique key / primary key refused
inline constexpr std::uint32_t kRequiredMissing = 0x2908;   // NOT NULL refused by the database
inline constexpr std::uint32_t kConstraint = 0x2909;        // other constraint refused the write
inline constexpr std::uint32_t kFilterSyntax = 0x2A01;      // filter text does not parse
inline constexpr std::uint32_t kFilterType = 0x2A02;        // constant does not convert / type mismatch
inline constexpr std::uint32_t kFilterField = 0x2A03;       // filter names a field the table lacks
inline constexpr std::uint32_t kBadArgument = 0x2B01;       // caller passed something invalid
inline constexpr std::uint32_t kIo = 0x2C01;                // storage or network failure
inline constexpr std::uint32_t kConnectionLost = 0x2C02;    // the server's session was lost (or the wait given up)
inline constexpr std::uint32_t kOutcomeUnknown = 0x2C03;    // lost while a write was under way: saved or not
inline constexpr std::uint32_t kInternal = 0x2FFF;
}  // namespace code

struct Error {
  std::uint32_t code = 0;
  std::vector<std::string> texts;  // most specific first; may be empty

  void set(std::uint32_t c, std::string text) {
    code = c;
    texts.assign(1, std::move(text));
  }
  void clear() {
    code = 0;
    texts.clear();
  }
};

enum class Status {
  Ok,
  NoRecord,          // a move/search found nothing, or a record no longer exists
  ReadOnly,          // openTable(readWrite=true): may only be opened for reading
  PasswordRequired,  // openTable: protected and no offered password matches
  Failed,            // see the Error
};

// ---------------------------------------------------------------------------
// Field types and values.
//
// How each type is carried in a Value:
//   FixedChar, VarChar, Memo      -> Text (UTF-8)
//   Int16, Int32, UInt16, Logical -> Integer (Logical: 0 or 1)
//   Float, Decimal                -> Real
//   Date                          -> Text "YYYY-MM-DD"
//   Time                          -> Text "HH:MM:SS"
//   DateTime                      -> Text "YYYY-MM-DD HH:MM:SS"
//   Binary                        -> Blob
// A null value is Null whatever the type.
enum class FieldType : std::uint8_t {
  FixedChar,
  VarChar,
  Int16,
  Int32,
  UInt16,
  Float,
  Decimal,
  Date,
  Time,
  DateTime,
  Logical,
  Memo,
  Binary,
};

inline const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::FixedChar:
      return "fixed character";
    case FieldType::VarChar:
      return "character";
    case FieldType::Int16:
      return "16-bit integer";
    case FieldType::Int32:
      return "32-bit integer";
    case FieldType::UInt16:
      return "unsigned 16-bit integer";
    case FieldType::Float:
      return "floating point";
    case FieldType::Decimal:
      return "fixed-point decimal";
    case FieldType::Date:
      return "date";
    case FieldType::Time:
      return "time";
    case FieldType::DateTime:
      return "date and time";
    case FieldType::Logical:
      return "logical";
    case FieldType::Memo:
      return "memo";
    case FieldType::Binary:
      return "binary";
  }
  return "unknown";
}

struct Blob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};

class Value {
 public:
  Value() = default;
  static Value integer(std::int64_t v) { return Value(Storage(v)); }
  static Value real(double v) { return Value(Storage(v)); }
  static Value text(std::string v) { return Value(Storage(std::move(v))); }
  static Value blob(Blob v) { return Value(Storage(std::move(v))); }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isBlob() const { return std::holds_alternative<Blob>(v_); }

  std::int64_t asInteger() const { return std::get<std::int64_t>(v_); }
  double asReal() const { return std::get<double>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }
  const Blob& asBlob() const { return std::get<Blob>(v_); }

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;
  explicit Value(Storage s) : v_(std::move(s)) {}
  Storage v_;
};

struct FieldDef {
  std::string name;  // as the table gives it
  FieldType type = FieldType::VarChar;
  int size = 0;           // characters for FixedChar/VarChar, 0 otherwise
  int precision = 0;      // Decimal only
  int scale = 0;          // Decimal only
  bool required = false;  // NOT NULL
  bool readOnly = false;  // computed / generated columns
};

struct IndexDef {
  std::string name;
  std::vector<std::string> fields;  // field names; an expression part is given by its text
  bool primary = false;
  bool unique = false;
  bool descending = false;       // any part descending
  bool expression = false;       // any part built on an expression
  bool caseInsensitive = false;  // single-part index on the folded text of fields[0]
};

// The row of a list table that a lookup found for a record (see
// Table::setLookups), read together with the record.
struct LookupRow {
  bool read = false;              // false: not read with the record; the caller searches itself
  bool found = false;             // read, and the list table holds a row for the key
  std::vector<Value> id, values;  // that row, as the list table reads it
};

// A record as read from a table: its identity (opaque to callers, used to find
// it again) and its values in field order; with the rows of its lookups when
// the table has some.
struct Row {
  std::vector<Value> id;
  std::vector<Value> values;
  std::vector<LookupRow> lookups;
};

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

// A lookup that hangs on a table: the value of `field` in each record is
// searched for in `list` as list->seekKey({value}) would (the list's order,
// filter and comparison rules); a Null value finds nothing.
class Table;
class BulkInsert;  // engine/bulk_insert.h
struct Lookup {
  int field = -1;
  const Table* list = nullptr;
};

// A change that another user committed: the table (its name as stored) and
// the identity of the row, as Row::id holds it. An empty key: any row of the
// table may have changed.
struct Change {
  std::string table;
  std::vector<Value> key;
};

// What Connection::takeChanges found.
struct Changes {
  // Changes may have gone unseen, or the driver cannot tell which rows
  // changed (SQLite, a session opened again on a server): any record read
  // before may differ now.
  bool everything = false;
  std::vector<Change> rows;
};

// How a caller learns that changes may be waiting: a socket that becomes
// readable (-1: none), or else an interval at which to ask.
struct ChangeWatch {
  int socket = -1;
  int pollMs = 0;
};

// A record lock held on a database, as `events-admin locks` lists it.
struct RecordLock {
  std::string table;
  std::string key;  // the record's identity as text ("RAZON=3")
  std::string user, host;
  std::int64_t pid = 0;    // 0: not known
  std::int64_t since = 0;  // seconds since the epoch; 0: not known
};

// ---------------------------------------------------------------------------
// Schema for the admin command.
struct TableDefinition {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<std::string> primaryKey;  // empty: none
};

struct IndexDefinition {
  std::string name;
  std::string table;
  std::vector<std::string> fields;
  bool unique = false;
  bool descending = false;
  bool caseInsensitive = false;  // index on the case-folded text of one field
};

// ---------------------------------------------------------------------------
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
// - Ok: the out parameters hold the result; `err` means nothing.
// - NoRecord: nothing was found. A Row out parameter is left as the caller
//   passed it, and so is `err` unless the method says it sets kNoRecord.
// - Failed: `err` holds the code and texts. A Row out parameter is left as
//   the caller passed it.
// - A row that is gone (deleted since it was read, by this or another user)
//   is never an error by itself: moves from it start where it stood in the
//   order; reread, update and remove answer NoRecord with kNoRecord; lock and
//   unlock work on its identity without reading it. Methods that take no row
//   (first, last, seek*, count, insert) see only the rows stored now.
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
  // NoRecord with kNoRecord set when it is gone or filtered out.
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
  // with kNoRecord set if it no longer exists; Failed with kKeyViolation,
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
  // NoRecord (kNoRecord) takes no lock; Failed with kRecordLocked when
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
  // now; NoRecord with kNoRecord set if it no longer exists.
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
  // Many new records at once: call engine::startBulkInsert
  // (engine/bulk_insert.h), which empties `out` first. A table of a driver
  // without a bulk load refuses.
  virtual Status startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
    (void)fields;
    (void)out;
    err.set(code::kBadArgument, "Table '" + name() + "' takes no bulk insert.");
    return Status::Failed;
  }
};

// One session with one database. Requires for every method: the Engine that
// handed it out has not been shut down. Failed fills `err`; after Ok it
// means nothing. Tables it opened share its session and may outlive the object.
class Connection {
 public:
  virtual ~Connection() = default;

  // Opens a table by name, without regard to case. `out` is reset first and
  // holds the table only on Ok. Failed with kTableNotFound when there is no
  // such table; PasswordRequired (kPasswordRequired) when it is protected
  // and none of `passwords` matches; ReadOnly (kReadOnly) when readWrite is
  // asked of a table or database this user may only read, ReadOnly
  // (kNetworkFile) when the database file lies on a network file system or
  // on one that cannot be told to be local.
  virtual Status openTable(const std::string& name, bool readWrite, const std::vector<std::string>& passwords,
                           std::unique_ptr<Table>& out, Error& err) = 0;
  // Says which tables are about to be opened, so that a driver on a server
  // reads what opening them needs (their catalogs) for all of them in one
  // request, and the openTable calls that follow send none (PostgreSQL);
  // SQLite, where that costs no round trip, reads nothing ahead. Only a
  // hint: a table that is missing, or cannot be read, is reported by its
  // openTable as before. Failed when the request failed; the opens then
  // read for themselves.
  virtual Status prepareTables(const std::vector<std::string>& names, Error& err) = 0;
  // The first row of each table, as tables[i]->first() would read it (its
  // lookups with it), in one request on a server. Requires: every table was
  // opened through this connection (PostgreSQL answers another with Failed,
  // kBadArgument). Ok: found[i]
  // is Ok or NoRecord and rows[i] holds the row where Ok; both are resized
  // to the tables first. Failed: `err` holds the first failure, and the
  // caller may read the tables one at a time to learn which one failed.
  virtual Status firstRows(const std::vector<Table*>& tables, std::vector<Row>& rows, std::vector<Status>& found,
                           Error& err) = 0;

  // Other users' changes. watchChanges starts hearing of every change that
  // another connection commits from then on, and says how the caller learns
  // that some may be waiting (PostgreSQL: a socket, listened on with the
  // next request, so it costs no round trip of its own; SQLite: asking
  // about four times a second, a few microseconds each). takeChanges never
  // waits and costs no round trip while the session holds: it hands over
  // what arrived since the last call (changes this connection made itself
  // are left out) and says again how to watch, since a session opened again
  // after a loss has a socket of its own. After such a loss it opens the
  // session again, and reports everything (notices may have been missed);
  // when the server cannot be reached, Failed (ask again later).
  virtual Status watchChanges(ChangeWatch& how, Error& err) = 0;
  virtual Status takeChanges(Changes& out, ChangeWatch& how, Error& err) = 0;

  // Administration (the admin command). Names must be plain identifiers
  // ([A-Za-z_][A-Za-z0-9_]*), else Failed with kBadArgument.
  // The tables' names as stored, the engine's own tables left out; `out` is
  // cleared first.
  virtual Status tableNames(std::vector<std::string>& out, Error& err) = 0;
  // Failed with kBadArgument when the table exists or the definition is
  // empty or names an unknown key field.
  virtual Status createTable(const TableDefinition& definition, Error& err) = 0;
  // Failed with kTableNotFound for an unknown table; kBadArgument for an
  // unknown field, or a case-insensitive index on more than one field.
  virtual Status createIndex(const IndexDefinition& definition, Error& err) = 0;
  // Drops the table and forgets its password. Failed with kTableNotFound
  // for an unknown table.
  virtual Status dropTable(const std::string& name, Error& err) = 0;
  // Protects an existing table (kTableNotFound otherwise) with a password,
  // replacing the one it had. An empty password clears the protection.
  virtual Status setTablePassword(const std::string& table, const std::string& password, Error& err) = 0;
  // Every record lock held on the database now, by any user; `out` is
  // cleared first.
  virtual Status recordLocks(std::vector<RecordLock>& out, Error& err) = 0;
  // Makes the tables that other tools may have made, or that an older
  // version made, tell other users of their changes, where they do not yet
  // (PostgreSQL: a trigger per table; SQLite needs none). `tables` lists
  // those given it; cleared first.
  virtual Status installChangeNotices(std::vector<std::string>& tables, Error& err) = 0;
  // A transaction over every table of this connection (and the tables it
  // opened). begin inside a transaction, and commit or rollback outside one,
  // are Ok with nothing done, on every driver (a transaction a PostgreSQL
  // session lost is still open for this rule until the caller ends it).
  virtual Status begin(Error& err) = 0;
  virtual Status commit(Error& err) = 0;
  virtual Status rollback(Error& err) = 0;
};

// What the activity hook answers while the engine waits for a server.
enum class WaitAnswer { KeepWaiting, GiveUp };

struct Credentials {
  std::string userName;
  std::string password;
};

// One alias as the configuration file gives it: all that connecting needs, so
// that a program which looks at the alias before connecting (for a login)
// reads the file once.
struct AliasConfig {
  std::string name;                           // as asked for
  std::map<std::string, std::string> params;  // keys upper-cased
  std::string configFile;                     // named in messages
  std::string configFolder;                   // relative paths are taken from here
};

// What the kernel reports for the file system of a path: the statfs magic
// number and, for a FUSE mount, the type from the mount table (e.g.
// "fuse.sshfs").
struct FileSystemType {
  long magic = 0;
  std::string mountType;
};

// Counts round trips to database servers (PostgreSQL), the connection
// start-up exchanges included. Benchmarks read it.
using RoundTripCounter = std::atomic<std::uint64_t>;

// Everything an engine is told when it starts; nothing is read from the
// process environment. Copied by the engine.
struct EngineOptions {
  // The configuration file every alias lookup reads. The programs locate it
  // at their start (engine/config_location.h); empty: none, so every lookup
  // fails with kConfigMissing.
  std::string configFile;
  // A wait for a PostgreSQL server ends as lost after this long without a
  // sign of life from it (an alias's longer TCP_USER_TIMEOUT lengthens it).
  std::chrono::milliseconds serverSilenceLimit{8000};
  // Where this engine counts its round trips; one of its own when null.
  // Shared, so that a caller can read it across engines it starts in turn.
  std::shared_ptr<RoundTripCounter> roundTrips;
  // For tests: answers in place of the kernel which file system holds a
  // path (none: it cannot be told). Empty: the kernel is asked.
  std::function<std::optional<FileSystemType>(const std::string& path)> fileSystemProbe;
  // For tests: sees every statement a driver runs, with its values, before
  // it runs (so that a test can ask the database how it runs it).
  std::function<void(const std::string& sql, const std::vector<Value>& params)> statementObserver;
};

// Destroying the engine shuts it down (see shutdown()).
class Engine {
 public:
  virtual ~Engine() = default;

  // The alias from the configuration file the options named: Failed with
  // kConfigMissing, kConfigInvalid (naming the file and the line) or
  // kAliasUnknown.
  virtual Status readAlias(const std::string& alias, AliasConfig& out, Error& err) = 0;
  // Opens the database of an alias as readAlias gave it, without reading the
  // file again. credentials: null when no login was asked for. `out` is reset
  // first and holds the connection only on Ok. Failed with kDriverUnknown,
  // kConnectFailed (no such database, file or server) or kLoginFailed.
  virtual Status connect(const AliasConfig& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                         Error& err) = 0;
  // readAlias, then connect (failing with either's codes).
  virtual Status connect(const std::string& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                         Error& err) = 0;
  // Called whenever the engine waits for a server: when a request starts
  // and ends, and about every 25 ms while it waits. Threads: the engine and
  // everything it hands out are used from one thread at a time, and the hook
  // runs in the thread of the request that waits, never in one of the
  // engine's own. Re-entrancy: the hook may let the caller's user interface
  // repaint, but must not call into the engine; a request made from it
  // meanwhile on the waiting connection fails with kInternal. Answering
  // GiveUp ends the wait as if the connection were lost: the request fails
  // with kConnectionLost (kOutcomeUnknown for a write) and the next request
  // connects again. Setting a new hook from inside the hook is not allowed.
  virtual void setActivityHook(std::function<WaitAnswer()> hook) = 0;
  // Ends the engine and every connection it opened; no object it handed out
  // may be used afterwards. Calling it again does nothing.
  virtual void shutdown() = 0;
};

}  // namespace engine

// The library's single exported symbol. Returns null and fills *err when the
// engine cannot start or speaks another version. The caller owns the engine:
// deleting it shuts it down.
extern "C" engine::Engine* events_engine_start(std::uint32_t apiVersion, const engine::EngineOptions* options,
                                               engine::Error* err);
inline constexpr const char* kEngineStartSymbol = "events_engine_start";
