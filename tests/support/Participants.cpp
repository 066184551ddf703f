/*
 * Builds a new table definition on each call, so a test can change its own without affecting
 * others.
 */
#include "Participants.h"

namespace testsupport {

engine::TableDefinition participantTable(bool nameRequired) {
  using engine::FieldType;
  engine::TableDefinition table;
  table.name = "TRESZTVEVO";
  // The sixth value of each row is the required flag.
  table.fields = {{"RAZON", FieldType::Int32, 0, 0, 0, true, false},
                  {"NEV", FieldType::VarChar, 30, 0, 0, nameRequired, false},
                  {"SZUL", FieldType::Date, 0, 0, 0, false, false},
                  {"ELOADO", FieldType::FixedChar, 1, 0, 0, false, false}};
  table.primaryKey = {"RAZON"};
  return table;
}

}  // namespace testsupport
