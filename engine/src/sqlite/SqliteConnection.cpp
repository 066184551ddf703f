/*
 * Serves one SQLite database file as an engine connection: it opens, lists and creates tables and
 * notices commits made by other connections. SQL runs through the shared Core, which is also
 * handed to each table opened here. A table name is first resolved to its stored spelling with
 * findTable, and later steps use that spelling. Change watching keeps a baseline in dataVersion_:
 * watchChanges sets it, takeChanges compares against it and moves it on.
 */
#include "sqlite/SqliteConnection.h"

#include "sqlite/SqliteCatalog.h"
#include "sqlite/SqliteTable.h"

namespace engine::sqlite {

namespace {
// Spliced unquoted into the SQL below, so it must stay a plain identifier. Another name would
// leave the hashes already stored in existing files unread.
constexpr const char* kPasswordTable = "_events_passwords";
}  // namespace

using common::badName;
using common::isPlainIdentifier;

// The table has no unique key, so one table name may have several hashes. Deleting ignores case
// like the lookup in passwordHashes: a hash stored for Orders also goes when ORDERS is given. The
// insert binds the table name first, then the hash.
SqliteConnection::SqliteConnection(std::shared_ptr<Core> core)
    : ConnectionBase({std::string("CREATE TABLE IF NOT EXISTS ") + kPasswordTable +
                          " (table_name TEXT NOT NULL, hash TEXT NOT NULL)",
                      std::string("DELETE FROM ") + kPasswordTable + " WHERE table_name = ? COLLATE NOCASE",
                      std::string("INSERT INTO ") + kPasswordTable + " (table_name, hash) VALUES (?, ?)"}),
      core_(std::move(core)) {}

namespace {
// Four times a second: another desk's change shows within a quarter second.
constexpr int kChangePollMs = 250;
}  // namespace

Status SqliteConnection::dataVersion(std::int64_t& out, Error& err) {
  if (!core_->usable(err)) return Status::Failed;
  return core_->query(
      "PRAGMA data_version", {},
      [&](sqlite3_stmt* s) {
        out = sqlite3_column_int64(s, 0);
        return false;
      },
      err);
}

// The poll interval is filled in before the read, so the caller has it even on failure. watching_
// is set only once a baseline exists; after a failure the next takeChanges tries again.
Status SqliteConnection::watchChanges(ChangeWatch& how, Error& err) {
  how = ChangeWatch{-1, kChangePollMs};
  if (dataVersion(dataVersion_, err) != Status::Ok) return Status::Failed;
  watching_ = true;
  return Status::Ok;
}

// Without a baseline the first call only takes one and reports no change. With baseline 7, reading
// 7 reports nothing; reading 9 reports everything once and makes 9 the baseline, so several
// commits between two polls count as one change. A failed read keeps the old baseline, and the
// change shows at the next successful call.
Status SqliteConnection::takeChanges(Changes& out, ChangeWatch& how, Error& err) {
  out = Changes{};
  how = ChangeWatch{-1, kChangePollMs};
  if (!watching_) return watchChanges(how, err);
  std::int64_t now = 0;
  if (dataVersion(now, err) != Status::Ok) return Status::Failed;
  out.everything = now != dataVersion_;
  dataVersion_ = now;
  return Status::Ok;
}

// Reads the lock file that belongs to the database path and runs no SQL.
Status SqliteConnection::recordLocks(std::vector<RecordLock>& out, Error& err) {
  out.clear();
  if (!core_->usable(err)) return Status::Failed;
  return listRecordLocks(lockFilePath(core_->path()), out, err);
}

bool SqliteConnection::checkWritable(Error& err) const {
  if (core_->writable()) return true;
  err.set(core_->readOnlyReason().empty() ? code::kReadOnly : code::kNetworkFile,
          "The database file '" + core_->path() + "' may only be read.");
  err.texts.insert(err.texts.end(), core_->readOnlyReason().begin(), core_->readOnlyReason().end());
  return false;
}

// Puts the caller's wording in place of the first text and keeps the details behind it, such as
// SQLite's message and the path. A failing execute must therefore leave at least one text.
Status SqliteConnection::run(const std::string& sql, const std::vector<Value>& params, const std::string& what,
                             Error& err) {
  if (core_->execute(sql, params, err) == Status::Ok) return Status::Ok;
  err.texts.front() = what;
  return Status::Failed;
}

// Both a failed lookup and a missing table return Failed; only the missing table carries
// kTableNotFound.
Status SqliteConnection::existingTable(const std::string& name, std::string& stored, Error& err) {
  if (findTable(*core_, name, stored, err) != Status::Ok) return Status::Failed;
  if (!stored.empty()) return Status::Ok;
  err.set(code::kTableNotFound, "Table '" + name + "' does not exist in database '" + core_->path() + "'.");
  return Status::Failed;
}

Status SqliteConnection::passwordHashes(const std::string& table, std::vector<std::string>& out, Error& err) {
  out.clear();
  bool present = false;
  // A file without passwords may lack this table, and selecting from it would then fail to
  // prepare. No table means no hashes and Ok. The comma expression sets present and returns false,
  // which ends the query at the first row.
  if (core_->query(
          "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {Value::text(kPasswordTable)},
          [&](sqlite3_stmt*) { return present = true, false; }, err) != Status::Ok)
    return Status::Failed;
  if (!present) return Status::Ok;
  return core_->query(
      std::string("SELECT hash FROM ") + kPasswordTable + " WHERE table_name = ? COLLATE NOCASE", {Value::text(table)},
      [&](sqlite3_stmt* s) {
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        return true;
      },
      err);
}

// The password is checked before anything about the table's structure is read, and its status is
// passed on unchanged because it need not be Failed. Since out is reset first, it stays null on
// every failure.
Status SqliteConnection::openTable(const std::string& name, bool readWrite, const std::vector<std::string>& passwords,
                                   std::unique_ptr<Table>& out, Error& err) {
  out.reset();
  std::string stored;
  if (!core_->usable(err) || existingTable(name, stored, err) != Status::Ok) return Status::Failed;

  if (Status st = checkPassword(stored, passwords, err); st != Status::Ok) return st;

  // Only a request to write is turned away here; the same table still opens for reading. ReadOnly
  // as a status lets the caller tell this from a real failure.
  if (readWrite && !core_->writable()) {
    err.set(core_->readOnlyReason().empty() ? code::kReadOnly : code::kNetworkFile,
            "Table '" + stored + "' may only be read.");
    if (core_->readOnlyReason().empty())
      err.texts.push_back("The database file '" + core_->path() + "' cannot be written.");
    err.texts.insert(err.texts.end(), core_->readOnlyReason().begin(), core_->readOnlyReason().end());
    return Status::ReadOnly;
  }
  Catalog catalog;
  if (readCatalog(*core_, stored, catalog, err) != Status::Ok) return Status::Failed;
  out = std::make_unique<SqliteTable>(core_, std::move(catalog), readWrite);
  return Status::Ok;
}

Status SqliteConnection::tableNames(std::vector<std::string>& out, Error& err) {
  out.clear();
  if (!core_->usable(err)) return Status::Failed;
  return core_->query(
      "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", {},
      [&](sqlite3_stmt* s) {
        std::string n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!isInternalTable(n)) out.push_back(n);
        return true;
      },
      err);
}

// The lookup ignores case, so an existing Orders also blocks ORDERS. If another connection creates
// the table after the lookup, the CREATE itself fails and run reports it.
Status SqliteConnection::createTable(const TableDefinition& definition, Error& err) {
  if (!canChangeSchema(err)) return Status::Failed;
  if (!common::checkNewTable(definition, isInternalTable(definition.name), err)) return Status::Failed;
  std::string stored;
  if (findTable(*core_, definition.name, stored, err) != Status::Ok) return Status::Failed;
  if (!stored.empty()) {
    err.set(code::kBadArgument, "Table '" + stored + "' already exists.");
    return Status::Failed;
  }
  const auto& d = core_->dialect();
  std::string ddl = "CREATE TABLE " + d.quoteIdentifier(definition.name) + " (";
  for (std::size_t i = 0; i < definition.fields.size(); ++i) {
    const FieldDef& f = definition.fields[i];
    if (!isPlainIdentifier(f.name)) return badName(err, "field", f.name);
    ddl += (i ? ", " : "") + d.quoteIdentifier(f.name) + " " + declaredTypeFor(f);
    if (f.required) ddl += " NOT NULL";
  }
  // The key is a clause of its own so that it can span several fields: a required A and a plain B
  // with key A, B end in PRIMARY KEY (A, B). Each key field must be among the defined fields.
  if (!definition.primaryKey.empty()) {
    ddl += ", PRIMARY KEY (";
    for (std::size_t i = 0; i < definition.primaryKey.size(); ++i) {
      if (!common::fieldNamed(definition.fields, definition.primaryKey[i], err)) return Status::Failed;
      ddl += (i ? ", " : "") + d.quoteIdentifier(definition.primaryKey[i]);
    }
    ddl += ")";
  }
  ddl += ")";
  return run(ddl, {}, "Table '" + definition.name + "' could not be created.", err);
}

// The catalog is read anew for each index, so the definition is checked against the table's
// present fields. The direction ignores its field argument: a descending index has DESC on every
// part that asks for it.
bool SqliteConnection::indexDdl(const IndexDefinition& definition, const std::string& table, std::string& ddl,
                                Error& err) {
  Catalog catalog;
  if (readCatalog(*core_, table, catalog, err) != Status::Ok) return false;
  return common::indexStatement(
      definition, table, catalog.fields, core_->dialect(),
      [&](const FieldDef&) { return definition.descending ? " DESC" : ""; }, ddl, err);
}

}  // namespace engine::sqlite
