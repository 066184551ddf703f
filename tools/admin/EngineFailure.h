// Engine outcomes as exceptions, and work run in one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/api.h"

namespace admin {

// A failure reported by the engine: the engine's code and its texts.
class EngineFailure : public std::runtime_error {
 public:
  explicit EngineFailure(const engine::Error& err);
  std::uint32_t code() const { return code_; }

 private:
  std::uint32_t code_;
};

// Throws EngineFailure unless the status is Ok.
void check(engine::Status status, const engine::Error& err);

// Runs `work` between begin and commit; rolls back and rethrows when it throws.
void inTransaction(engine::Connection& connection, const std::function<void()>& work);

}  // namespace admin
