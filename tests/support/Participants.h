// The participants table of the event database, as the tests build it.
#pragma once

#include "engine/api.h"

namespace testsupport {

// TRESZTVEVO as the demo schema defines it, without its indexes: RAZON
// (int32, required, primary key), NEV (varchar 30), SZUL (date), ELOADO
// (char 1), in that order. `nameRequired` makes NEV required as well.
engine::TableDefinition participantTable(bool nameRequired = false);

}  // namespace testsupport
