/*
 * Checks names and index descriptions, builds CREATE INDEX text, and carries out the schema,
 * password and transaction calls that drivers share. A schema change first asks canChangeSchema,
 * then resolves the caller's table name through existingTable, and from there on uses the stored
 * spelling in SQL, messages and password rows. Statements go through the driver's virtual run,
 * which receives the sentence to report on failure. Password hashes are read through
 * passwordHashes but written with the statements in passwordSql_, so both must refer to the same
 * store.
 */
#include "common/ConnectionBase.h"

#include <cctype>

#include "engine/ascii.h"
#include "passwords/PasswordHash.h"
#include "text/Fold.h"

namespace engine::common {

// The casts to unsigned char matter: the cctype functions are undefined for negative values, which
// a plain char holding a non-ASCII byte can be. "_2nd" passes; "2nd", "a-b" and the empty string
// do not.
bool isPlainIdentifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

Status badName(Error& err, const std::string& what, const std::string& name) {
  err.set(code::kBadArgument,
          "'" + name + "' is not a valid " + what + " name (letters, digits and '_', not starting with a digit).");
  return Status::Failed;
}

// The pointer leads into `fields`, so it is good only while that vector lives unchanged.
const FieldDef* fieldNamed(const std::vector<FieldDef>& fields, const std::string& name, Error& err) {
  for (const FieldDef& f : fields)
    if (text::equalsNoCase(f.name, name)) return &f;
  err.set(code::kBadArgument, "Field '" + name + "' not found");
  return nullptr;
}

// A name reserved by the engine is refused with the same message as a malformed one.
bool checkNewTable(const TableDefinition& definition, bool internal, Error& err) {
  if (!isPlainIdentifier(definition.name) || internal) {
    badName(err, "table", definition.name);
    return false;
  }
  if (!definition.fields.empty()) return true;
  err.set(code::kBadArgument, "Table '" + definition.name + "' needs at least one field.");
  return false;
}

bool checkIndexFields(const IndexDefinition& definition, Error& err) {
  if (!definition.fields.empty() && (!definition.caseInsensitive || definition.fields.size() == 1)) return true;
  err.set(code::kBadArgument, definition.caseInsensitive ? "A case-insensitive index is built on exactly one field."
                                                         : "An index needs at least one field.");
  return false;
}

// Fields a and b of a unique index give CREATE UNIQUE INDEX name ON table (a, b), each name quoted
// by the dialect. On false, `ddl` holds an unfinished statement and must not be run.
bool indexStatement(const IndexDefinition& definition, const std::string& table, const std::vector<FieldDef>& fields,
                    const sql::SqlDialect& dialect, const std::function<std::string(const FieldDef&)>& direction,
                    std::string& ddl, Error& err) {
  ddl = std::string("CREATE ") + (definition.unique ? "UNIQUE " : "") + "INDEX " +
        dialect.quoteIdentifier(definition.name) + " ON " + dialect.quoteIdentifier(table) + " (";
  for (std::size_t i = 0; i < definition.fields.size(); ++i) {
    const FieldDef* def = fieldNamed(fields, definition.fields[i], err);
    if (!def) return false;
    // Quotes the name from the table's own field list, not the caller's spelling, because quoted
    // identifiers can be case-sensitive.
    std::string part = dialect.quoteIdentifier(def->name);
    if (definition.caseInsensitive) part = std::string(text::kFoldFunction) + "(" + part + ")";
    // The direction follows the closed fold call, so it applies to the whole key part rather than
    // to the function's argument.
    ddl += (i ? ", " : "") + part + direction(*def);
  }
  ddl += ")";
  return true;
}

// A failure to read the hashes is Failed, never taken for "no password". With several hashes
// stored, one match between any hash and any offered password is enough, and no further
// verification runs after it.
Status ConnectionBase::checkPassword(const std::string& table, const std::vector<std::string>& offered, Error& err) {
  std::vector<std::string> hashes;
  if (passwordHashes(table, hashes, err) != Status::Ok) return Status::Failed;
  bool unlocked = hashes.empty();
  for (const std::string& hash : hashes)
    for (const std::string& password : offered) unlocked = unlocked || passwords::verifyPassword(hash, password);
  if (unlocked) return Status::Ok;
  err.set(code::kPasswordRequired, "Table '" + table + "' is protected by a password.");
  return Status::PasswordRequired;
}

// Hashing comes first, so a failure there leaves the old password in place. The store is created
// before the erase because the erase needs the table to exist, even when a password is only being
// removed.
Status ConnectionBase::storePassword(const std::string& table, const std::string& password, Error& err) {
  std::string hash;
  if (!password.empty() && !passwords::hashPassword(password, hash)) {
    err.set(code::kInternal, "The password could not be hashed.");
    return Status::Failed;
  }
  const std::string what = "The password of table '" + table + "' could not be stored.";
  if (run(passwordSql_.create, {}, what, err) != Status::Ok ||
      run(passwordSql_.erase, {Value::text(table)}, what, err) != Status::Ok)
    return Status::Failed;
  if (password.empty()) return Status::Ok;
  return run(passwordSql_.insert, {Value::text(table), Value::text(hash)}, what, err);
}

// Looking first avoids running the erase where the password store was never created;
// passwordHashes reports that case as no hashes.
Status ConnectionBase::removePassword(const std::string& table, Error& err) {
  std::vector<std::string> hashes;
  if (passwordHashes(table, hashes, err) != Status::Ok) return Status::Failed;
  if (hashes.empty()) return Status::Ok;
  return run(passwordSql_.erase, {Value::text(table)}, "The password of table '" + table + "' could not be removed.",
             err);
}

// The password goes only after the drop has succeeded: a failed drop leaves the table protected,
// and a later table of the same name does not inherit the old password.
Status ConnectionBase::dropTable(const std::string& name, Error& err) {
  std::string table;
  if (!canChangeSchema(err) || existingTable(name, table, err) != Status::Ok) return Status::Failed;
  if (run("DROP TABLE " + dialect().quoteIdentifier(table), {}, "Table '" + table + "' could not be dropped.", err) !=
      Status::Ok)
    return Status::Failed;
  tablesChanged(false);
  return removePassword(table, err);
}

Status ConnectionBase::setTablePassword(const std::string& table, const std::string& password, Error& err) {
  std::string stored;
  if (!canChangeSchema(err) || existingTable(table, stored, err) != Status::Ok) return Status::Failed;
  tablesChanged(true);
  return storePassword(stored, password, err);
}

// Everything that can be refused without touching the schema is checked before the statement runs.
// checkIndexFields must precede indexDdl, which expects a checked definition.
Status ConnectionBase::createIndex(const IndexDefinition& definition, Error& err) {
  if (!canChangeSchema(err)) return Status::Failed;
  if (!isPlainIdentifier(definition.name)) return badName(err, "index", definition.name);
  std::string table, ddl;
  if (existingTable(definition.table, table, err) != Status::Ok || !checkIndexFields(definition, err) ||
      !indexDdl(definition, table, ddl, err))
    return Status::Failed;
  tablesChanged(false);
  return run(ddl, {}, "Index '" + definition.name + "' could not be created on table '" + table + "'.", err);
}

// Transactions do not nest. Where nothingToDo reports an open one, a second begin is Ok without a
// statement, and the first commit or rollback then ends the whole transaction.
Status ConnectionBase::begin(Error& err) {
  if (nothingToDo(true)) return Status::Ok;
  return run("BEGIN", {}, "A transaction could not be started.", err);
}
Status ConnectionBase::commit(Error& err) {
  if (nothingToDo(false)) return Status::Ok;
  return run("COMMIT", {}, "The transaction could not be committed.", err);
}
Status ConnectionBase::rollback(Error& err) {
  if (nothingToDo(false)) return Status::Ok;
  return run("ROLLBACK", {}, "The transaction could not be rolled back.", err);
}

Status ConnectionBase::prepareTables(const std::vector<std::string>&, Error&) { return Status::Ok; }

// Both outputs run parallel to `tables`. An empty table leaves NoRecord in its slot and the call
// still returns Ok, so callers must look at found[i] before using rows[i]. A null table or a
// failed read stops the loop, and later slots keep their initial NoRecord.
Status ConnectionBase::firstRows(const std::vector<Table*>& tables, std::vector<Row>& rows, std::vector<Status>& found,
                                 Error& err) {
  rows.assign(tables.size(), Row{});
  found.assign(tables.size(), Status::NoRecord);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (!tables[i]) {
      err.set(code::kBadArgument, "No table to read the first row of.");
      return Status::Failed;
    }
    found[i] = tables[i]->first(rows[i], err);
    if (found[i] == Status::Failed) return Status::Failed;
  }
  return Status::Ok;
}

}  // namespace engine::common
