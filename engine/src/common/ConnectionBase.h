// What every driver's connection shares: the checks of names and table and
// index descriptions handed to the admin functions (with their messages), the
// table password check, and transactions run through the driver's `run`.
#pragma once

#include <string>
#include <vector>

#include "engine/api.h"

namespace engine::common {

// [A-Za-z_][A-Za-z0-9_]*: the names the admin functions accept.
bool isPlainIdentifier(const std::string& name);

// Refuses `name` as a table, field or index name (`what`).
Status badName(Error& err, const std::string& what, const std::string& name);

// The field named `name` without regard to case, or null.
const FieldDef* fieldNamed(const std::vector<FieldDef>& fields, const std::string& name);

// A new table: a plain name that is not one of the engine's own (`internal`),
// and at least one field.
bool checkNewTable(const TableSpec& spec, bool internal, Error& err);

// A new index: at least one field, exactly one when case-insensitive.
bool checkIndexFields(const IndexSpec& spec, Error& err);

// Ok when the table has no password hashes or one of `offered` matches one.
Status checkTablePassword(const std::vector<std::string>& hashes,
                          const std::vector<std::string>& offered, const std::string& table,
                          Error& err);

// The hash to store for a new table password; an empty password gives none.
bool hashTablePassword(const std::string& password, std::string& hash, Error& err);

class ConnectionBase : public Connection {
 public:
  Status begin(Error& err) final;
  Status commit(Error& err) final;
  Status rollback(Error& err) final;

 protected:
  // Runs one statement; on failure the error's first text becomes `what`.
  virtual Status run(const std::string& sql, const std::vector<Value>& params,
                     const std::string& what, Error& err) = 0;
};

}  // namespace engine::common
