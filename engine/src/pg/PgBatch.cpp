// Opening several tables at once on a server: their catalogs read in one
// exchange, and their first rows (with the lookups hung on them) in another,
// instead of one round trip per table and per cursor.
#include <set>

#include "engine/ascii.h"
#include "pg/PgConnection.h"
#include "pg/PgTable.h"

namespace engine::pg {

Status PgConnection::prepareTables(const std::vector<std::string>& names, Error& err) {
  if (!core_->usable(err)) return Status::Failed;
  std::vector<std::string> wanted;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string key = text::upperAscii(name);
    if (!isInternalTable(name) && !tables_.contains(key) && seen.insert(key).second) wanted.push_back(name);
  }
  if (wanted.empty()) return Status::Ok;
  std::vector<TableFacts> read;
  if (readTables(*core_, wanted, passwordStore_, read, err) != Status::Ok) return Status::Failed;
  bool storeFound = false;
  for (const TableFacts& facts : read) storeFound = storeFound || (facts.passwordStore && !facts.hashesRead);
  if (storeFound) {
    // The password store was found by this read: read again with the hashes.
    passwordStore_ = true;
    if (readTables(*core_, wanted, passwordStore_, read, err) != Status::Ok) return Status::Failed;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!read[i].catalog.name.empty()) keep(wanted[i], std::move(read[i]));
  return Status::Ok;
}

Status PgConnection::firstRows(const std::vector<Table*>& tables, std::vector<Row>& rows, std::vector<Status>& found,
                               Error& err) {
  rows.assign(tables.size(), Row{});
  found.assign(tables.size(), Status::NoRecord);
  std::vector<PgTable*> ours;
  for (Table* table : tables) {
    auto* t = dynamic_cast<PgTable*>(table);
    if (!t || !t->onCore(core_.get())) {
      err.set(code::kBadArgument, "A table to read the first row of was not opened through this connection.");
      return Status::Failed;
    }
    ours.push_back(t);
  }
  if (!core_->usable(err)) return Status::Failed;
  std::vector<std::vector<Row>> read(tables.size());
  std::vector<Statement> statements;
  for (std::size_t i = 0; i < ours.size(); ++i) statements.push_back(ours[i]->firstStatement(read[i]));
  if (statements.empty()) return Status::Ok;
  if (core_->run(statements, err) != Status::Ok) return Status::Failed;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].empty()) continue;
    rows[i] = std::move(read[i].front());
    found[i] = Status::Ok;
  }
  return Status::Ok;
}

}  // namespace engine::pg
