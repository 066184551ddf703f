// One session with one database: opening its tables, other users' changes,
// record locks and transactions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/changes.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "engine/values.h"

namespace engine {

class Administration;  // engine/administration.h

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

  // The tables' names as stored, the engine's own tables left out; `out` is
  // cleared first.
  virtual Status tableNames(std::vector<std::string>& out, Error& err) = 0;
  // Every record lock held on the database now, by any user; `out` is
  // cleared first.
  virtual Status recordLocks(std::vector<RecordLock>& out, Error& err) = 0;
  // A transaction over every table of this connection (and the tables it
  // opened). begin inside a transaction, and commit or rollback outside one,
  // are Ok with nothing done, on every driver (a transaction a PostgreSQL
  // session lost is still open for this rule until the caller ends it).
  virtual Status begin(Error& err) = 0;
  virtual Status commit(Error& err) = 0;
  virtual Status rollback(Error& err) = 0;

  // The schema side of this connection, for the admin command
  // (engine/administration.h); null when the driver has none.
  virtual Administration* administration() { return nullptr; }
};

}  // namespace engine
