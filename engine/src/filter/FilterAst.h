// A parsed filter expression. Constants are already converted to the type of
// the field they are compared with (and case-folded when asked for).
#pragma once

#include <memory>

#include "engine/values.h"

namespace engine::filter {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

struct FilterNode {
  enum class Kind { And, Or, Not, Compare };
  Kind kind = Kind::Compare;
  std::unique_ptr<FilterNode> left;   // And, Or, Not
  std::unique_ptr<FilterNode> right;  // And, Or
  // Compare:
  int field = -1;
  CompareOp op = CompareOp::Eq;
  Value constant;
  bool leading = false;  // compares only the first characters ('abc*')
  bool folded = false;   // both sides case-folded
};

}  // namespace engine::filter
