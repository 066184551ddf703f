// events_fold as an SQLite loadable extension, for the sqlite3 shell and
// other SQLite tools: `.load /usr/lib/events/events-fold`.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "text/FoldSqlFunction.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** errorMessage,
                                                                             const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  (void)errorMessage;
  try {
    return engine::text::registerFoldFunction(db);
  } catch (...) {
    return SQLITE_NOMEM;
  }
}
