// engine::startBulkInsert: hands the work to the driver the table belongs to.
#include "engine/bulk_insert.h"
#include "pg/PgTable.h"
#include "sqlite/SqliteTable.h"

namespace engine {

Status startBulkInsert(Table& table, const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out,
                       Error& err) {
  if (auto* t = dynamic_cast<sqlite::SqliteTable*>(&table)) return t->startBulkInsert(fields, out, err);
  if (auto* t = dynamic_cast<pg::PgTable*>(&table)) return t->startBulkInsert(fields, out, err);
  out.reset();
  err.set(code::kBadArgument, "Table '" + table.name() + "' takes no bulk insert.");
  return Status::Failed;
}

}  // namespace engine
