// Loading many new records into one table at once (the admin command's
// import, the demo database), started by Administration::startBulkInsert
// (engine/administration.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"

namespace engine {

// Many new records for one table, sent the fastest way the driver has:
// PostgreSQL streams them with COPY FROM STDIN, SQLite runs one prepared
// INSERT per record. Meant to run inside a transaction of the connection, so
// that a refusal leaves nothing behind once the caller rolls back.
class BulkInsert {
 public:
  virtual ~BulkInsert() = default;
  // One record, all fields in table order (as for Table::insert); only the
  // fields chosen at the start are written, the others get the table's
  // defaults. Values are checked as Table::insert checks them before
  // anything is sent. SQLite reports the database's refusals here too.
  virtual Status add(const std::vector<Value>& values, Error& err) = 0;
  // Ends the load. PostgreSQL reports the server's refusals here;
  // refusedRecord() then gives the record's number (from 1) when the server
  // names it, else 0.
  virtual Status finish(Error& err) = 0;
  virtual std::int64_t refusedRecord() const = 0;
};

}  // namespace engine
