// What the drivers call before they run a statement (EngineOptions'
// statementObserver, set by tests that ask the database how it runs them).
#pragma once

#include "engine/options.h"

namespace engine::common {

using StatementObserver = decltype(EngineOptions::statementObserver);

}  // namespace engine::common
