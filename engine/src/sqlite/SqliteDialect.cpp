#include "sqlite/SqliteDialect.h"

namespace engine::sqlite {

// Written through bind() rather than param(): GCC 12 warns of an
// uninitialised Value in param's inlined move, a false alarm.
void SqliteDialect::limit(sql::SqlBuilder& out, int rows) const { out << out.bind(Value::integer(rows)); }

}  // namespace engine::sqlite
