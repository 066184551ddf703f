// Other users' changes as a connection reports them: plain values, with no
// engine interface behind them, so that the data layer can hand them on to
// the window as they are.
#pragma once

#include <string>
#include <vector>

#include "engine/values.h"

namespace engine {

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

}  // namespace engine
