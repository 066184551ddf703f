// What the session needs of an open cursor: a way to close it at the end of
// the run. Cursors register with the session when they open and unregister
// when they close, so that Session::Shutdown can close every one of them
// before the engine ends.
#pragma once

#include <string>

namespace engine {
struct Changes;
}  // namespace engine

namespace data {

class SessionCursor {
 public:
  // Closes the cursor, with its notices when its controls take them, else
  // without; either way it unregisters itself.
  virtual void ForceClose() = 0;
  // Other users' changes on the connection of this database name.
  virtual void ShowOthersChanges(const std::string& databaseName, const engine::Changes& changes) = 0;
  // Reads more records ahead, where its window asked for it; never raises.
  virtual void ExtendReadAhead() = 0;

 protected:
  ~SessionCursor() = default;
};

}  // namespace data
