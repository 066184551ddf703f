/*
 * Parses filter text by recursive descent into a tree of FilterNode, with one token of lookahead
 * in tok_. Each parse method starts with tok_ on its first token and, on success, leaves it on the
 * token after its part. A null node or a false from advance means that an error has been recorded,
 * and callers pass it straight up. Comparisons are resolved while parsing: the field name becomes
 * a field number and the constant a Value of that field's type, so later walks need neither the
 * text nor the names.
 */
#include "filter/FilterParser.h"

#include <cctype>

#include "engine/ascii.h"
#include "filter/Constants.h"
#include "text/Fold.h"

namespace engine::filter {

namespace {

struct Token {
  enum class Kind { End, Name, Text, Number, Op, Open, Close } kind = Kind::End;
  std::string text;
  std::size_t position = 0;  // 1-based character offset, for messages
};

class Parser {
 public:
  Parser(const std::string& source, const std::vector<FieldDef>& fields, bool fold, Error& err)
      : src_(source), fields_(fields), fold_(fold), err_(err) {}

  std::unique_ptr<FilterNode> parseAll() {
    if (!advance()) return nullptr;
    auto node = parseOr();
    // A complete expression must reach the end of the text; in "a = 1 )" the leftover parenthesis
    // is reported here.
    if (node && tok_.kind != Token::Kind::End) return syntax("unexpected '" + tok_.text + "'");
    return node;
  }

 private:
  std::unique_ptr<FilterNode> syntax(const std::string& what) {
    // The first error wins, so a later message cannot hide the position where parsing really
    // stopped.
    if (err_.code == 0)
      err_.set(code::kFilterSyntax,
               "Syntax error in filter expression at position " + std::to_string(tok_.position) + ": " + what + ".");
    return nullptr;
  }

  bool isKeyword(const char* word) const {
    return tok_.kind == Token::Kind::Name && text::upperAscii(tok_.text) == word;
  }

  // Reads the next token into tok_. The end of the text is a token of its own and counts as
  // success; false means a lexical error.
  bool advance() {
    while (pos_ < src_.size() && std::isspace(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    tok_ = Token{};
    tok_.position = pos_ + 1;
    if (pos_ >= src_.size()) return true;
    char c = src_[pos_];
    if (c == '(' || c == ')') {
      tok_.kind = c == '(' ? Token::Kind::Open : Token::Kind::Close;
      tok_.text = std::string(1, c);
      ++pos_;
      return true;
    }
    if (c == '=' || c == '<' || c == '>') {
      tok_.kind = Token::Kind::Op;
      tok_.text = std::string(1, c);
      ++pos_;
      if (pos_ < src_.size() && (src_[pos_] == '=' || (c == '<' && src_[pos_] == '>'))) tok_.text += src_[pos_++];
      return true;
    }
    if (c == '\'' || c == '"' || c == '[') return quoted(c);
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      tok_.kind = Token::Kind::Number;
      std::size_t start = pos_++;
      // Letters are taken into the number too, so "12abc" is one token that the conversion refuses
      // as a whole. A sign continues the number only right after an e, which keeps "1e-5"
      // together.
      while (pos_ < src_.size() &&
             (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.' ||
              ((src_[pos_] == '-' || src_[pos_] == '+') && (src_[pos_ - 1] == 'e' || src_[pos_ - 1] == 'E'))))
        ++pos_;
      tok_.text = src_.substr(start, pos_ - start);
      return true;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      tok_.kind = Token::Kind::Name;
      std::size_t start = pos_;
      while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_')) ++pos_;
      tok_.text = src_.substr(start, pos_ - start);
      return true;
    }
    tok_.text = std::string(1, c);
    syntax("unexpected '" + tok_.text + "'");
    return false;
  }

  // 'text' with '' for a quote; "name" and [name] for field names.
  bool quoted(char open) {
    char close = open == '[' ? ']' : open;
    tok_.kind = open == '\'' ? Token::Kind::Text : Token::Kind::Name;
    ++pos_;
    for (;;) {
      if (pos_ >= src_.size()) {
        // The reported position is that of the opening quote, since tok_.position was set before
        // the scan.
        syntax(open == '\'' ? "unterminated text constant" : "unterminated field name");
        return false;
      }
      char c = src_[pos_++];
      if (c == close) {
        // A doubled quote stands for one: 'it''s' gives it's. Brackets have no such escape, so the
        // first ] ends the name.
        if (open != '[' && pos_ < src_.size() && src_[pos_] == close) {
          tok_.text += close;
          ++pos_;
          continue;
        }
        return true;
      }
      tok_.text += c;
    }
  }

  std::unique_ptr<FilterNode> join(FilterNode::Kind kind, std::unique_ptr<FilterNode> left,
                                   std::unique_ptr<FilterNode> right) {
    auto node = std::make_unique<FilterNode>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  std::unique_ptr<FilterNode> parseOr() { return parseChain(FilterNode::Kind::Or); }

  // A chain of AND (binding tighter) or OR joined operands, left to right.
  std::unique_ptr<FilterNode> parseChain(FilterNode::Kind kind) {
    const bool isOr = kind == FilterNode::Kind::Or;
    // An OR chain has AND chains as operands and an AND chain has unary ones, which is what gives
    // AND its tighter binding.
    auto operand = [&] { return isOr ? parseChain(FilterNode::Kind::And) : parseUnary(); };
    auto left = operand();
    while (left && isKeyword(isOr ? "OR" : "AND")) {
      if (!advance()) return nullptr;
      auto right = operand();
      if (!right) return nullptr;
      // The tree grows to the left: a OR b OR c becomes (a OR b) OR c. A long chain is therefore
      // as deep as it has operands, which is why comparisons are limited as well as nesting.
      left = join(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // NOT and parentheses recurse, and so do the tree's later walks: a filter
  // nested without end must be refused, not overflow the stack.
  std::unique_ptr<FilterNode> parseUnary() {
    const bool nests = isKeyword("NOT") || tok_.kind == Token::Kind::Open;
    if (nests && ++depth_ > kMaxFilterDepth)
      return syntax("the expression nests more than " + std::to_string(kMaxFilterDepth) + " levels deep");
    // Gives the level back on every return path, so only real nesting counts: "(a = 1) AND (b =
    // 2)" reaches depth 1, while "NOT (a = 1)" reaches 2.
    struct Leave {
      int& depth;
      bool nests;
      ~Leave() { depth -= nests ? 1 : 0; }
    } leave{depth_, nests};
    if (isKeyword("NOT")) {
      if (!advance()) return nullptr;
      auto inner = parseUnary();
      // NOT keeps its operand in left; right stays null.
      return inner ? join(FilterNode::Kind::Not, std::move(inner), nullptr) : nullptr;
    }
    if (tok_.kind == Token::Kind::Open) {
      if (!advance()) return nullptr;
      auto inner = parseOr();
      if (!inner) return nullptr;
      if (tok_.kind != Token::Kind::Close) return syntax("')' expected");
      return advance() ? std::move(inner) : nullptr;
    }
    return parseComparison();
  }

  std::unique_ptr<FilterNode> parseComparison() {
    if (tok_.kind != Token::Kind::Name) return syntax("field name expected");
    // Each AND or OR deepens the tree by one comparison.
    if (++comparisons_ > kMaxFilterComparisons)
      return syntax("more than " + std::to_string(kMaxFilterComparisons) + " comparisons");
    // Name, operator and constant are copied before each advance, which overwrites tok_.
    const std::string fieldName = tok_.text;
    if (!advance()) return nullptr;
    if (tok_.kind != Token::Kind::Op) return syntax("comparison operator expected");
    const std::string op = tok_.text;
    if (!advance()) return nullptr;
    if (tok_.kind != Token::Kind::Text && tok_.kind != Token::Kind::Number) return syntax("constant expected");
    const Token constant = tok_;
    if (!advance()) return nullptr;
    return makeComparison(fieldName, op, constant);
  }

  std::unique_ptr<FilterNode> makeComparison(const std::string& fieldName, const std::string& op,
                                             const Token& constant) {
    int field = -1;
    // The search stops at the first field whose name matches, ignoring case.
    for (std::size_t i = 0; i < fields_.size() && field < 0; ++i)
      if (text::equalsNoCase(fields_[i].name, fieldName)) field = static_cast<int>(i);
    if (field < 0) {
      err_.set(code::kFilterField, "Field '" + fieldName + "' not found");
      return nullptr;
    }
    const FieldDef& def = fields_[static_cast<std::size_t>(field)];
    auto node = std::make_unique<FilterNode>();
    node->field = field;
    node->op = op == "="    ? CompareOp::Eq
               : op == "<>" ? CompareOp::Ne
               : op == "<"  ? CompareOp::Lt
               : op == ">"  ? CompareOp::Gt
               : op == "<=" ? CompareOp::Le
                            : CompareOp::Ge;
    std::string value = constant.text;
    if (isCharacterType(def.type)) {
      // Only a quoted text constant on a character field can ask for a leading match: 'abc*' is
      // stored as abc with leading set. On an integer field the star stays in the text and the
      // conversion refuses it.
      if (constant.kind == Token::Kind::Text && value.ends_with('*')) {
        value.pop_back();
        node->leading = true;
      }
      node->folded = fold_;
      // The constant is folded once here, after the star is gone; the folded flag tells the SQL
      // side to fold the column to match.
      if (fold_) value = text::foldCase(value);
    }
    // The field's type decides the conversion, not the kind of token, so '12' in quotes is
    // accepted for an integer field.
    if (convertConstant(value, def, node->constant, err_) != Status::Ok) return nullptr;
    return node;
  }

  // The source, the fields and the error are held by reference and must outlive the parser;
  // parseFilter keeps it to a single call.
  const std::string& src_;
  const std::vector<FieldDef>& fields_;
  bool fold_;
  Error& err_;
  std::size_t pos_ = 0;
  Token tok_;
  int depth_ = 0;
  int comparisons_ = 0;
};

}  // namespace

Status parseFilter(const std::string& text, const std::vector<FieldDef>& fields, bool caseInsensitive,
                   std::unique_ptr<FilterNode>& out, Error& err) {
  // Cleared first, so a failure leaves no earlier tree behind. Blank text also ends with a null
  // tree, but with Ok, so the status tells the two apart.
  out.reset();
  bool blank = true;
  for (char c : text) blank = blank && std::isspace(static_cast<unsigned char>(c));
  if (blank) return Status::Ok;
  // A fresh error is needed because syntax() stays silent when a code is already set; one left in
  // err by the caller would suppress the message.
  Error local;
  Parser parser(text, fields, caseInsensitive, local);
  auto tree = parser.parseAll();
  if (!tree) {
    if (local.code == 0) local.set(code::kFilterSyntax, "Syntax error in filter expression.");
    err = std::move(local);
    return Status::Failed;
  }
  out = std::move(tree);
  return Status::Ok;
}

}  // namespace engine::filter
