// Private state of TTable, shared by its source files.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/base/Errors.h"
#include "data/cursor/Table.h"
#include "engine/api.h"

namespace data {

struct TTable::Reread {
  engine::Status status;
  engine::Row row;
  engine::Error error;
};

struct TTable::Impl {
  std::unique_ptr<engine::Table> table;
  bool modifiable = false;
  // Why the engine opened the table for reading only, when that is more
  // than the user's rights (a file on a network file system); code 0 else.
  engine::Error readOnlyReason;
  bool loaded = false;
  int order = -1;  // index number in table->indexes(), -1: row identity

  // The current record as read (identity and values), and the values that
  // the fields show: the same, or being changed in edit and insert state.
  engine::Row current;
  std::vector<engine::Value> values;

  // Insert state: the record that was current when Insert was called (the
  // new record stands in front of it).
  bool hadRecordBeforeInsert = false;
  engine::Row beforeInsert;

  // The rows of the last Window(), so that GoTo can find them again.
  std::vector<engine::Row> window;

  // Records on both sides of the current one, read with the search that
  // made it current, for the Window() that follows; dropped by that
  // Window() and whenever another record becomes current.
  struct Neighbours {
    bool held = false;
    int reach = 0;  // read up to this many on each side
    std::vector<engine::Row> preceding, following;
  } neighbours;

  // On a server: records read ahead on both sides of the current one in
  // the order, so that a step among them waits for nothing. Dropped
  // whenever they may be older than what the notices say (any change to
  // the table or to a list whose rows came with them, a write, a refresh,
  // another record made current by other means), and bounded on each side.
  struct ReadAhead {
    bool held = false;
    std::deque<engine::Row> before, after;  // nearest first
    // The window reaches the table's first / last record: nothing lies
    // beyond the farthest of `before` / `after` (the current one when empty).
    bool start = false, end = false;
    bool forward = true;  // the direction of the last step, read ahead in
    // The tables of the lookup lists whose rows came with the records.
    std::vector<std::string> lists;
    // The program's own writes counted when it was read: any write since
    // drops it, whichever cursor made it.
    std::uint64_t writes = 0;
  } ahead;

  std::vector<TDataSource*> sources;

  // Which opening of the cursor this is (a number never given twice).
  std::uint64_t opening = 0;
  // The lookups of the boxes bound to this cursor, as handed to the engine,
  // and as they were when the current record was read.
  struct Lookup {
    int field = -1;
    const TTable* list = nullptr;
    std::uint64_t listOpening = 0;
    bool operator==(const Lookup&) const = default;
  };
  std::vector<Lookup> lookups, currentLookups;
  // The current record's lookup rows were read with it, and the notice of
  // that record is not over yet: only then do they stand for a search made
  // now.
  bool lookupsFresh = false;
};

// What opening read of the engine before the cursor takes it over.
struct TTable::Opening {
  std::unique_ptr<engine::Table> table;
  bool readWrite = true;
  engine::Error readOnlyReason;
  int order = -1;
  std::vector<std::unique_ptr<TField>> fields;
};

// Ok: true; NoRecord: false; anything else raises the engine's failure.
bool FoundOrThrow(engine::Status status, const engine::Error& err);
// Raises the engine's failure for a call that had to find its record.
[[noreturn]] void RaiseMissing(engine::Error err);

}  // namespace data
