/*
 * Writes a filter tree as one SQL condition, walking it depth first and binding each constant as a
 * parameter. Parentheses around every node keep the tree's grouping whatever the precedence in
 * SQL.
 */
#include "filter/FilterSql.h"

#include "text/Fold.h"

namespace engine {

std::string sql::SqlDialect::quoteIdentifier(std::string_view name) const {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside a name is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace filter {

namespace {
const char* opText(CompareOp op) {
  switch (op) {
    case CompareOp::Eq:
      return " = ";
    case CompareOp::Ne:
      return " <> ";
    case CompareOp::Lt:
      return " < ";
    case CompareOp::Gt:
      return " > ";
    case CompareOp::Le:
      return " <= ";
    case CompareOp::Ge:
      return " >= ";
  }
  return " = ";
}
}  // namespace

void emitFilter(const FilterNode& node, const std::vector<std::string>& columns, sql::SqlBuilder& out) {
  switch (node.kind) {
    case FilterNode::Kind::And:
    case FilterNode::Kind::Or:
      out << "(";
      emitFilter(*node.left, columns, out);
      out << (node.kind == FilterNode::Kind::And ? " AND " : " OR ");
      emitFilter(*node.right, columns, out);
      out << ")";
      return;
    case FilterNode::Kind::Not:
      out << "(NOT ";
      emitFilter(*node.left, columns, out);
      out << ")";
      return;
    case FilterNode::Kind::Compare:
      break;
  }
  std::string lhs = columns[static_cast<std::size_t>(node.field)];
  // Only the column is folded here, as the parser has already folded the constant.
  if (node.folded) lhs = out.dialect().foldFunction() + "(" + lhs + ")";
  out << "(";
  if (node.leading) {
    // Only the leading characters, as many as the constant has.
    const auto length = text::codePointCount(node.constant.asText());
    out << "substr(" << lhs << ", 1, ";
    // Bound before the constant because the builder numbers parameters in the order they are
    // added. For 'abc*' on NAME the result is substr("NAME", 1, first) = second, with 3 and abc
    // bound.
    out.param(Value::integer(static_cast<std::int64_t>(length)));
    out << ")";
  } else {
    out << lhs;
  }
  out << opText(node.op);
  out.param(node.constant);
  out << ")";
}

}  // namespace filter
}  // namespace engine
