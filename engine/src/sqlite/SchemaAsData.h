// A database file may come from anyone: its schema is data, not code. With
// trusted_schema off, its views, triggers and indexes may call only the
// functions marked innocuous (events_fold is) and use no virtual table that
// could reach outside the file; defensive mode refuses the statements that
// can corrupt a file on purpose (writable_schema and the like).
#pragma once

#include <sqlite3.h>

namespace engine::sqlite {

inline int treatSchemaAsData(sqlite3* db) {
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return rc;
}

}  // namespace engine::sqlite
