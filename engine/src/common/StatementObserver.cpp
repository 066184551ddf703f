/*
 * Keeps a single observer for the whole program, made on first use, and passes noted statements to
 * it when set.
 */
#include "common/StatementObserver.h"

namespace engine::common {

namespace {
StatementObserver& current() {
  static StatementObserver observer;
  return observer;
}
}  // namespace

void observeStatements(StatementObserver observer) { current() = std::move(observer); }

void noteStatement(const std::string& sql, const std::vector<Value>& params) {
  if (current()) current()(sql, params);
}

}  // namespace engine::common
