/*
 * Opens PostgreSQL tables and runs schema and administration work over one shared core, with a
 * cache of table facts behind most of it. Opening goes from tableFacts through readTable and keep
 * to the password and rights checks, and ends in a PgTable. Schema work drops the cache, since
 * facts read before a change may no longer hold. Pointers to facts lead into that cache, so they
 * must not be used after forgetTables. Change notices use the cache too, to turn a payload into a
 * row key, but cause no reads for it.
 */
#include "pg/PgConnection.h"

#include "common/LockHolder.h"
#include "engine/ascii.h"
#include "pg/PgCatalog.h"
#include "pg/PgLockHolder.h"
#include "pg/PgNotices.h"
#include "pg/PgTable.h"

namespace engine::pg {

using common::badName;
using common::isPlainIdentifier;

// The base class receives the statements for the password store. The delete compares lower() on
// both sides, so a hash stored for "Orders" also goes when the table is named "ORDERS".
PgConnection::PgConnection(std::shared_ptr<Core> core, std::string database)
    : ConnectionBase({std::string("CREATE TABLE IF NOT EXISTS ") + kPasswordTable +
                          " (table_name text NOT NULL, hash text NOT NULL)",
                      std::string("DELETE FROM ") + kPasswordTable + " WHERE lower(table_name) = lower($1::text)",
                      std::string("INSERT INTO ") + kPasswordTable + " (table_name, hash) VALUES ($1, $2)"}),
      core_(std::move(core)),
      database_(std::move(database)) {}

// Ok does not prove that the helpers exist: it means that nothing forbids going on. Only a failed
// lookup, or a missing events_fold without ICU, gives Failed.
Status ensureHelpers(Core& core, Error& err) {
  bool fold = true, domain = true, icu = true;
  if (core.query(
          "SELECT to_regprocedure('events_fold(text)') IS NOT NULL, "
          "to_regtype('events_uint16') IS NOT NULL, "
          "EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu')",
          {}, [&](const ResultRow& r) { fold = r.text(0) == "t", domain = r.text(1) == "t", icu = r.text(2) == "t"; },
          err) != Status::Ok)
    return Status::Failed;
  // An events_fold that is already there is enough, whether or not the ICU collation is found.
  if (!fold && !icu) {
    err.set(code::kConnectFailed, "The database server has no ICU collations (PostgreSQL built without ICU).");
    err.texts.push_back(
        "Without them the server folds only ASCII letters, and searches of accented text would not "
        "ignore case; the schema is not created. Use a PostgreSQL server built with ICU.");
    err.texts.push_back("Alias: " + core.alias());
    return Status::Failed;
  }
  // A failed CREATE is tolerated, as when the user lacks the right or another session made the
  // object first.
  Error ignored;
  // Case folding under ICU's root locale, as the client folds.
  if (!fold)
    core.execute(
        "CREATE FUNCTION events_fold(text) RETURNS text LANGUAGE sql IMMUTABLE "
        "STRICT PARALLEL SAFE AS $$SELECT lower($1 COLLATE \"und-x-icu\")$$",
        ignored);
  // The base type is integer because smallint ends at 32767, below the 65535 needed here.
  if (!domain) core.execute("CREATE DOMAIN events_uint16 AS integer CHECK (VALUE BETWEEN 0 AND 65535)", ignored);
  return Status::Ok;
}

// Used when a table is opened, where missing helpers must not stop the user from reading it.
void ensureHelpers(Core& core) {
  Error ignored;
  ensureHelpers(core, ignored);
}

// The caller's sentence takes the place of the first error text, and later texts, such as server
// details, stay. This relies on a failed core call having set at least one text.
Status PgConnection::run(const std::string& sql, const std::vector<Value>& params, const std::string& what,
                         Error& err) {
  const Status st = params.empty() ? core_->execute(sql, err) : core_->query(sql, params, nullptr, err);
  if (st == Status::Ok) return Status::Ok;
  err.texts.front() = what;
  return Status::Failed;
}

// findTable reports an absent table as Ok with an empty name; here that becomes kTableNotFound. It
// asks the server each time and does not use the cached facts.
Status PgConnection::existingTable(const std::string& name, std::string& stored, Error& err) {
  std::uint32_t oid = 0;
  if (findTable(*core_, name, stored, oid, err) != Status::Ok) return Status::Failed;
  if (!stored.empty()) return Status::Ok;
  err.set(code::kTableNotFound, "Table '" + name + "' does not exist in database '" + database_ + "'.");
  err.texts.push_back("Alias: " + core_->alias());
  return Status::Failed;
}

// Null means the read failed. A table that does not exist gives a non-null result with an empty
// catalog name, so callers must test both.
const TableFacts* PgConnection::tableFacts(const std::string& name, Error& err) {
  const std::string key = text::upperAscii(name);
  if (auto it = tables_.find(key); it != tables_.end()) return &it->second;
  TableFacts facts;
  if (readTable(*core_, name, passwordStore_, facts, err) != Status::Ok) return nullptr;
  // A query naming an absent table fails in PostgreSQL, so hashes are asked for only once the
  // store is known. The first table opened with a store present therefore costs two reads, later
  // ones a single read.
  if (facts.passwordStore && !facts.hashesRead) {
    // The store was found by this read; later reads take the hashes along.
    passwordStore_ = true;
    if (readTable(*core_, name, passwordStore_, facts, err) != Status::Ok) return nullptr;
  }
  return keep(name, std::move(facts));
}

const TableFacts* PgConnection::keep(const std::string& name, TableFacts facts) {
  const std::string key = text::upperAscii(name);
  // The flag is set before the attempt, so a user who may not create the helpers causes one try
  // per connection and not one per table.
  if (!facts.catalog.name.empty() && !facts.helpersPresent && !helpersChecked_) {
    helpersChecked_ = true;
    ensureHelpers(*core_);
  }
  if (facts.catalog.name.empty()) {
    // Not kept: another user may create the table meanwhile.
    missing_ = std::move(facts);
    // This pointer's contents change when the next missing table is looked up.
    return &missing_;
  }
  // Map entries do not move when others are added, so pointers handed out earlier stay valid until
  // the cache is cleared.
  return &tables_.emplace(key, std::move(facts)).first->second;
}

// A missing table is not an error here: the result is Ok, with whatever hashes its facts hold.
Status PgConnection::passwordHashes(const std::string& table, std::vector<std::string>& out, Error& err) {
  out.clear();
  const TableFacts* facts = tableFacts(table, err);
  if (!facts) return Status::Failed;
  out = facts->passwordHashes;
  return Status::Ok;
}

// The password is checked before the rights, and its status is passed on unchanged so the caller
// can tell its outcomes apart. A read-write request without write rights gives ReadOnly, not
// Failed.
Status PgConnection::openTable(const std::string& name, bool readWrite, const std::vector<std::string>& passwords,
                               std::unique_ptr<Table>& out, Error& err) {
  out.reset();
  if (!core_->usable(err)) return Status::Failed;
  const TableFacts* facts = tableFacts(name, err);
  if (!facts) return Status::Failed;
  const std::string& stored = facts->catalog.name;
  if (stored.empty()) {
    err.set(code::kTableNotFound, "Table '" + name + "' does not exist in database '" + database_ + "'.");
    err.texts.push_back("Alias: " + core_->alias());
    return Status::Failed;
  }
  if (Status st = checkPassword(stored, passwords, err); st != Status::Ok) return st;
  if (!facts->canRead) {
    err.set(code::kIo, "Table '" + stored + "' may not be read by this user.");
    err.texts.push_back("Alias: " + core_->alias());
    return Status::Failed;
  }
  if (readWrite && !facts->canWrite) {
    err.set(code::kReadOnly, "Table '" + stored + "' may only be read.");
    err.texts.push_back("The database server lets this user only read it.");
    return Status::ReadOnly;
  }
  out = std::make_unique<PgTable>(core_, facts->catalog, readWrite);
  return Status::Ok;
}

Status PgConnection::tableNames(std::vector<std::string>& out, Error& err) {
  out.clear();
  if (!core_->usable(err)) return Status::Failed;
  // Ordinary and partitioned tables count, views do not. Visibility follows the search path, so a
  // table hidden by one of the same name in an earlier schema is left out.
  return core_->query(
      "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE c.relkind IN ('r', 'p') AND n.nspname = ANY (current_schemas(false)) "
      "AND pg_table_is_visible(c.oid) ORDER BY c.oid",
      {},
      [&](const ResultRow& r) {
        if (!isInternalTable(r.text(0))) out.push_back(r.text(0));
      },
      err);
}

// Names and keys are checked while the statement is built, so a bad definition fails before the
// table is created. The table comes first and its triggers second, as a trigger needs an existing
// table.
Status PgConnection::createTable(const TableDefinition& definition, Error& err) {
  if (!canChangeSchema(err)) return Status::Failed;
  if (!common::checkNewTable(definition, isInternalTable(definition.name), err)) return Status::Failed;
  std::string stored;
  std::uint32_t oid = 0;
  if (findTable(*core_, definition.name, stored, oid, err) != Status::Ok) return Status::Failed;
  // PostgreSQL itself would accept "Orders" beside "orders" when quoted, but the engine finds
  // tables without regard to case and could not tell them apart.
  if (!stored.empty()) {
    err.set(code::kBadArgument, "Table '" + stored + "' already exists.");
    return Status::Failed;
  }
  if (ensureHelpers(*core_, err) != Status::Ok) return Status::Failed;
  const auto& d = core_->dialect();
  std::string ddl = "CREATE TABLE " + d.quoteIdentifier(definition.name) + " (";
  for (std::size_t i = 0; i < definition.fields.size(); ++i) {
    const FieldDef& f = definition.fields[i];
    // The hidden identity column's name is reserved in any case, even for tables with a primary
    // key that do not get the column.
    if (!isPlainIdentifier(f.name) || text::equalsNoCase(f.name, kHiddenRowid)) return badName(err, "field", f.name);
    ddl += (i ? ", " : "") + d.quoteIdentifier(f.name) + " " + columnTypeFor(f);
    if (f.required) ddl += " NOT NULL";
  }
  if (definition.primaryKey.empty()) {
    // Rows need an identity of their own; the engine hides this column.
    ddl += ", " + d.quoteIdentifier(kHiddenRowid) + " bigint GENERATED ALWAYS AS IDENTITY";
  } else {
    ddl += ", PRIMARY KEY (";
    for (std::size_t i = 0; i < definition.primaryKey.size(); ++i) {
      const FieldDef* key = common::fieldNamed(definition.fields, definition.primaryKey[i], err);
      if (!key) return Status::Failed;
      ddl += (i ? ", " : "") + d.quoteIdentifier(key->name);
    }
    ddl += ")";
  }
  ddl += ")";
  forgetTables();
  if (run(ddl, {}, "Table '" + definition.name + "' could not be created.", err) != Status::Ok) return Status::Failed;
  // Other users' programs hear of every change, whoever makes it.
  std::vector<std::string> identity = definition.primaryKey;
  // The result needs no null test, because the loop that built the PRIMARY KEY clause has already
  // resolved each of these names.
  for (std::string& column : identity) column = common::fieldNamed(definition.fields, column, err)->name;
  if (identity.empty()) identity.push_back(kHiddenRowid);
  if (addChangeTriggers(*core_, definition.name, identity, err) == Status::Ok) return Status::Ok;
  err.texts.insert(err.texts.begin(), "Table '" + definition.name + "' could not be given its change notices.");
  return Status::Failed;
}

Status PgConnection::watchChanges(ChangeWatch& how, Error& err) {
  if (!core_->usable(err)) return Status::Failed;
  core_->listenForChanges();
  how = ChangeWatch{core_->socket(), 0};
  return Status::Ok;
}

// The socket is handed back even on failure, since the core may have reconnected and the caller
// must wait on the current one.
Status PgConnection::takeChanges(Changes& out, ChangeWatch& how, Error& err) {
  out = Changes{};
  std::vector<std::string> payloads;
  bool newSession = false;
  const Status st = core_->takeNotices(payloads, newSession, err);
  how = ChangeWatch{core_->socket(), 0};
  if (st != Status::Ok) return st;
  // Notices sent while no session was listening are lost, so after a reconnect everything has to
  // count as changed.
  out.everything = newSession;
  for (const std::string& payload : payloads) {
    const std::optional<NoticeText> notice = parseNotice(payload);
    if (!notice) continue;  // not one of ours
    Change change{notice->table, {}};
    // Only a table already in the cache gets a key; for others the change names just the table.
    if (auto it = tables_.find(text::upperAscii(notice->table)); it != tables_.end())
      change.key = noticeKey(*notice, it->second.catalog);
    out.rows.push_back(std::move(change));
  }
  return Status::Ok;
}

Status PgConnection::recordLocks(std::vector<RecordLock>& out, Error& err) {
  out.clear();
  if (!core_->usable(err)) return Status::Failed;
  std::vector<ServerLock> locks;
  if (serverRecordLocks(*core_, locks, err) != Status::Ok) return Status::Failed;
  // The server knows a record only by its lock key: the table's identities
  // are read to find the record that has it (an admin's look, not a user's).
  std::map<std::string, std::map<std::int32_t, std::string>> keys;
  // Indexing creates an empty text per locked key. Locks (A, 5), (A, 9) and (B, 5) give A two
  // entries and B one, so each table is read through once.
  for (const ServerLock& lock : locks) keys[lock.table][lock.key];
  for (auto& entry : keys) {
    // A plain reference: clang before 16 cannot capture a structured
    // binding in a lambda.
    auto& wanted = entry.second;
    const TableFacts* facts = tableFacts(entry.first, err);
    if (!facts || facts->catalog.name.empty()) continue;
    const auto name = [&](const Row& r) {
      // The first record with a wanted lock key gives the text; a later one with the same key does
      // not replace it.
      if (auto it = wanted.find(recordLockKey(r.id)); it != wanted.end() && it->second.empty())
        it->second =
            common::keyText(facts->catalog.fields, facts->catalog.indexes, r, "identity " + paramText(r.id[0]));
    };
    PgTable reader(core_, facts->catalog, false);
    Row row;
    Status st = reader.first(row, err);
    std::vector<Row> batch;
    while (st == Status::Ok) {
      name(row);
      if (reader.scan(row, true, 1000, batch, err) != Status::Ok || batch.empty()) break;
      // The last row is left for the next pass, which names it and scans on from it. In a batch of
      // three, two are named here and the third at the top of the loop.
      for (std::size_t i = 0; i + 1 < batch.size(); ++i) name(batch[i]);
      row = batch.back();
    }
  }
  // A table that could not be read does not fail the list: its locks are shown as, for example,
  // "lock key 42".
  err.clear();
  for (const ServerLock& lock : locks) {
    const std::string& key = keys[lock.table][lock.key];
    out.push_back(RecordLock{lock.table, key.empty() ? "lock key " + std::to_string(lock.key) : key, lock.holder.user,
                             lock.holder.host, lock.holder.pid, lock.holder.since});
  }
  return Status::Ok;
}

// The list returned holds only tables given triggers by this call. Tables that have the trigger
// are skipped, so a run that stopped at an error can be repeated.
Status PgConnection::installChangeNotices(std::vector<std::string>& tables, Error& err) {
  tables.clear();
  std::vector<std::string> names;
  if (tableNames(names, err) != Status::Ok) return Status::Failed;
  for (const std::string& name : names) {
    bool present = false;
    if (core_->query(
            "SELECT EXISTS (SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
            "WHERE c.relname = $1 AND pg_table_is_visible(c.oid) AND t.tgname = '_events_notify')",
            {Value::text(name)}, [&](const ResultRow& r) { present = r.text(0) == "t"; }, err) != Status::Ok)
      return Status::Failed;
    if (present) continue;
    const TableFacts* facts = tableFacts(name, err);
    if (!facts) return Status::Failed;
    if (addChangeTriggers(*core_, facts->catalog.name, identityColumns(facts->catalog), err) != Status::Ok) {
      err.texts.insert(err.texts.begin(), "Table '" + name + "' could not be given its change notices.");
      return Status::Failed;
    }
    tables.push_back(facts->catalog.name);
  }
  return Status::Ok;
}

// Only builds the statement. The facts are read afresh first, so the fields and identity match the
// table as it is now.
bool PgConnection::indexDdl(const IndexDefinition& definition, const std::string& table, std::string& ddl, Error& err) {
  forgetTables();
  const TableFacts* facts = tableFacts(table, err);
  if (!facts) return false;
  const Catalog& catalog = facts->catalog;
  if (definition.caseInsensitive && ensureHelpers(*core_, err) != Status::Ok) return false;
  // NULL is the smallest value, as the cursors order; a NOT NULL column
  // keeps the default so its index matches an ORDER BY without NULLS.
  auto direction = [&](const FieldDef& f) {
    // PostgreSQL's own default puts NULL last when ascending and first when descending, the
    // reverse of the order wanted here.
    if (definition.descending) return f.required ? " DESC" : " DESC NULLS LAST";
    return f.required ? "" : " NULLS FIRST";
  };
  if (!common::indexStatement(definition, table, catalog.fields, core_->dialect(), direction, ddl, err)) return false;
  // Every cursor order ends in the row identity; with it after the fields,
  // rows of equal keys stand in the index in that order, so a step or a
  // search among them is one range of the index and needs no sort.
  if (!definition.unique) {
    // Reopens the column list by removing its closing parenthesis: (a, b) becomes (a, b, id). A
    // unique index is left alone, because with the identity added equal keys would no longer
    // clash. ctid is skipped since PostgreSQL cannot index system columns.
    ddl.pop_back();
    for (const std::string& id : catalog.identity.exprs)
      if (id != "ctid") ddl += ", " + id;
    ddl += ")";
  }
  return true;
}

// With the flag cleared, the next tableFacts call looks for the store again and, if it is there,
// reads a second time for the hashes.
void PgConnection::tablesChanged(bool passwordSet) {
  forgetTables();
  if (passwordSet) passwordStore_ = false;  // found again by the next read
}

}  // namespace engine::pg
