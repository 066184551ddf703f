// A hook for tests: sees every statement a driver runs, with its values, so
// that a test can ask the database how it runs them (EXPLAIN).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/api.h"

namespace engine::common {

using StatementObserver = std::function<void(const std::string& sql, const std::vector<Value>& params)>;

// Replaces the observer; an empty one stops observing.
void observeStatements(StatementObserver observer);
// Called by the drivers before they run a statement.
void noteStatement(const std::string& sql, const std::vector<Value>& params);

}  // namespace engine::common
