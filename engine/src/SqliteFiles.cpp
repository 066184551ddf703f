// The maintenance of SQLite database files beside the engine
// (engine/sqlite_files.h).
#include <sqlite3.h>

#include "engine/sqlite_files.h"
#include "sqlite/RecordLocks.h"
#include "sqlite/SchemaAsData.h"
#include "text/FoldSqlFunction.h"

namespace engine {

std::vector<std::string> databaseFiles(const std::string& databaseFile) {
  return {databaseFile, databaseFile + "-wal", databaseFile + "-shm", databaseFile + "-journal",
          sqlite::lockFilePath(databaseFile)};
}

namespace {
// SQLite's auto-extension entry point: called for every handle opened.
int addFunctions(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
  const int rc = sqlite::treatSchemaAsData(db);
  return rc == SQLITE_OK ? text::registerFoldFunction(db) : rc;
}
}  // namespace

bool addSqlFunctionsToNewSqliteHandles() {
  // SQLite keeps one entry per function, however often it is added.
  return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addFunctions)) == SQLITE_OK;
}

struct ExclusiveDatabaseUse::Hold {
  explicit Hold(const std::string& databaseFile) : use(sqlite::lockFilePath(databaseFile), databaseFile) {}
  sqlite::ExclusiveUse use;
};

ExclusiveDatabaseUse::ExclusiveDatabaseUse(const std::string& databaseFile)
    : hold_(std::make_unique<Hold>(databaseFile)) {}

ExclusiveDatabaseUse::~ExclusiveDatabaseUse() = default;

bool ExclusiveDatabaseUse::held() const { return hold_->use.held(); }

const std::string& ExclusiveDatabaseUse::error() const { return hold_->use.error(); }

}  // namespace engine
