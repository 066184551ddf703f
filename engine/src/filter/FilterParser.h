// Parser of the cursor filter language:
//   expr    := and { OR and }
//   and     := unary { AND unary }
//   unary   := NOT unary | '(' expr ')' | field op constant
//   op      := = <> < > <= >=
//   field   := name | "name" | [name]      (matched without regard to case)
//   constant:= 'text' ('' is a quote) | number
// A text constant ending in '*' compares only the leading characters of a
// character field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"
#include "filter/FilterAst.h"

namespace engine::filter {

// Bounds that keep the tree's depth, and so the recursion of its walks, small.
inline constexpr int kMaxFilterDepth = 100;         // NOT and parentheses nested
inline constexpr int kMaxFilterComparisons = 1000;  // comparisons in one filter

// Empty text gives a null tree. Errors: kFilterSyntax, kFilterField
// ("Field 'X' not found"), kFilterType.
Status parseFilter(const std::string& text, const std::vector<FieldDef>& fields, bool caseInsensitive,
                   std::unique_ptr<FilterNode>& out, Error& err);

}  // namespace engine::filter
