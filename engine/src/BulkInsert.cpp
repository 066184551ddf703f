// engine::startBulkInsert: hands the work to the driver the table belongs to.
#include "engine/bulk_insert.h"

namespace engine {

Status startBulkInsert(Table& table, const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
  out.reset();
  return table.startBulkInsert(fields, out, err);
}

}  // namespace engine
