// Keyset queries of the PostgreSQL driver: one statement per step, search or
// window.
//
// A step from a position is a UNION ALL of index range scans, nearest first;
// runs of key parts that move the same way collapse into one row comparison,
// so a step forward over non-null keys is a single
//   WHERE ROW(k1, k2, id) > ROW($1, $2, $3) ORDER BY k1, k2, id LIMIT n
// that a btree index on (k1, k2) serves directly. Equality on earlier parts
// is written as "= $n" or "IS NULL" so the index serves it too. The branches
// are concatenated in order (the server runs a UNION ALL's branches one after
// the other; parallel plans are switched off for the session). The LIMIT is
// written into the text, so each statement is planned once for its row count
// and the session reuses that plan (plan_cache_mode = force_generic_plan).
//
// The first rows of the order and condition searches are the shared ones
// (common/KeysetQuery.h).
#pragma once

#include <string>
#include <vector>

#include "common/KeysetQuery.h"

namespace engine::pg {

// Up to `limit` rows after (forward) or before `position` (one value per
// part), nearest first. Empty SQL when no row can follow.
sql::SqlBuilder stepQuery(const common::KeysetShape& shape, const std::vector<Value>& position, bool forward,
                          int limit);

// The same step from a position that the server computes: `position` holds
// one SQL expression per part, none of which may be NULL (the order's parts
// all cannot be NULL). Appended to `head` (a WITH clause that the
// expressions read, its parameters bound first).
sql::SqlBuilder stepQueryFrom(sql::SqlBuilder head, const common::KeysetShape& shape,
                              const std::vector<std::string>& position, bool forward, int limit);

// Appends the search for the first row whose first part equals `key`, an
// SQL expression the server computes (a column of another table's row), as
// keyQuery searches for a bound value.
void appendKeyLookup(sql::SqlBuilder& out, const common::KeysetShape& shape, const std::string& key);

// Rows whose leading parts equal `key`, in order.
sql::SqlBuilder keyQuery(const common::KeysetShape& shape, const std::vector<Value>& key, int limit);

}  // namespace engine::pg
