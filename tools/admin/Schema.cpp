// The schema file format: parsing it into table and index definitions, and
// creating them through an engine connection.
#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "admin/Schema.h"

#include "admin/EngineFailure.h"
#include "admin/Text.h"
#include "engine/ascii.h"

namespace admin {
namespace {

using engine::FieldDef;
using engine::FieldType;

struct Token {
  enum Kind { Word, Number, Punct } kind;
  std::string text;
};

// A fault in the line being parsed, still without its number; Parser::run catches exactly this
// type and adds the number.
class LineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& message) { throw LineError(message); }

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits one line into words, numbers and punctuation: 'NEV varchar(30)' becomes Word NEV, Word
// varchar, Punct (, Number 30, Punct ). Keywords are plain Words here; the parser tells them apart
// by position. Any other character, such as a minus sign, is refused. That includes '#', so a
// comment cannot follow content on its line.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '(' || c == ')' || c == ',') {
      out.push_back({Token::Punct, std::string(1, c)});
      ++i;
    } else if (isWordChar(c)) {
      std::size_t start = i;
      while (i < line.size() && isWordChar(line[i])) ++i;
      std::string text(line.substr(start, i - start));
      // Number means digits throughout: 30a is a Word and can serve as a name, while 2024 cannot.
      bool digits = text.find_first_not_of("0123456789") == std::string::npos;
      out.push_back({digits ? Token::Number : Token::Word, text});
    } else {
      fail(std::string("unexpected character '") + c + "'");
    }
  }
  return out;
}

// Walks the tokens of one line.
class Cursor {
 public:
  explicit Cursor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  bool atEnd() const { return pos_ >= tokens_.size(); }
  // Tests without consuming, so an accept that fails leaves the position for the next alternative
  // and for foundText. ahead counts tokens from the current one; looking past the end gives false.
  bool peekKeyword(std::string_view word, std::size_t ahead = 0) const {
    std::size_t at = pos_ + ahead;
    return at < tokens_.size() && tokens_[at].kind == Token::Word && engine::text::equalsNoCase(tokens_[at].text, word);
  }
  bool acceptKeyword(std::string_view word) {
    if (!peekKeyword(word)) return false;
    ++pos_;
    return true;
  }
  void expectKeyword(std::string_view word) {
    if (!acceptKeyword(word)) fail("expected '" + std::string(word) + "'" + foundText());
  }
  bool acceptPunct(char p) {
    if (atEnd() || tokens_[pos_].kind != Token::Punct || tokens_[pos_].text[0] != p) return false;
    ++pos_;
    return true;
  }
  void expectPunct(char p) {
    if (!acceptPunct(p)) fail(std::string("expected '") + p + "'" + foundText());
  }
  // Takes any Word, keywords included, so a field may be called 'index' or 'key'. what is the
  // phrase for the error message.
  std::string identifier(const char* what) {
    if (atEnd() || tokens_[pos_].kind != Token::Word) fail(std::string("expected ") + what + foundText());
    return tokens_[pos_++].text;
  }
  int number(const char* what) {
    if (atEnd() || tokens_[pos_].kind != Token::Number) fail(std::string("expected ") + what + foundText());
    const std::string& t = tokens_[pos_++].text;
    int value = 0;
    // The token holds only digits, so no sign can appear and overflow is the one way to fail: with
    // a 32-bit int, 2147483647 is read and 2147483648 is reported as too large.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) fail(std::string(what) + " '" + t + "' is too large");
    return value;
  }
  void expectEnd() {
    if (!atEnd()) fail("unexpected '" + tokens_[pos_].text + "'");
  }
  // Identifiers separated by commas: "A, B, C".
  std::vector<std::string> identifierList(const char* what) {
    // At least one name is required, and each comma demands another, so 'A,' fails.
    std::vector<std::string> names{identifier(what)};
    while (acceptPunct(',')) names.push_back(identifier(what));
    return names;
  }

 private:
  std::string foundText() const {
    return atEnd() ? std::string(" at the end of the line") : ", found '" + tokens_[pos_].text + "'";
  }
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// What must follow the type word: nothing, one size in parentheses, or a precision with an
// optional scale.
enum class SizeRule { None, Required, PrecisionScale };

struct TypeName {
  const char* word;
  FieldType type;
  SizeRule size;
};

// The type words of the format (see tools/README.md).
constexpr TypeName kTypes[] = {
    {"char", FieldType::FixedChar, SizeRule::Required},
    {"character", FieldType::FixedChar, SizeRule::Required},
    {"varchar", FieldType::VarChar, SizeRule::Required},
    {"smallint", FieldType::Int16, SizeRule::None},
    {"integer", FieldType::Int32, SizeRule::None},
    {"int", FieldType::Int32, SizeRule::None},
    {"word", FieldType::UInt16, SizeRule::None},
    {"float", FieldType::Float, SizeRule::None},
    {"double", FieldType::Float, SizeRule::None},
    {"decimal", FieldType::Decimal, SizeRule::PrecisionScale},
    {"numeric", FieldType::Decimal, SizeRule::PrecisionScale},
    {"date", FieldType::Date, SizeRule::None},
    {"time", FieldType::Time, SizeRule::None},
    {"datetime", FieldType::DateTime, SizeRule::None},
    {"timestamp", FieldType::DateTime, SizeRule::None},
    {"boolean", FieldType::Logical, SizeRule::None},
    {"logical", FieldType::Logical, SizeRule::None},
    {"memo", FieldType::Memo, SizeRule::None},
    {"text", FieldType::Memo, SizeRule::None},
    {"blob", FieldType::Binary, SizeRule::None},
    {"binary", FieldType::Binary, SizeRule::None},
};

constexpr int kMaxCharSize = 65535;
constexpr int kMaxPrecision = 38;

// Reads the type word and the parentheses its SizeRule calls for. field.name must be set
// beforehand because the range messages quote it. A size after a type that takes none, as in
// 'integer(4)', is left unread here and then refused by fieldLine's expectEnd.
void parseType(Cursor& c, FieldDef& field) {
  std::string word = c.identifier("a field type");
  const TypeName* found = nullptr;
  for (const TypeName& t : kTypes)
    if (engine::text::equalsNoCase(word, t.word)) found = &t;
  if (!found) fail("unknown field type '" + word + "'");
  field.type = found->type;
  switch (found->size) {
    case SizeRule::None:
      break;
    case SizeRule::Required:
      c.expectPunct('(');
      field.size = c.number("a size");
      c.expectPunct(')');
      if (field.size < 1 || field.size > kMaxCharSize)
        fail("size of field '" + field.name + "' must be 1 to " + std::to_string(kMaxCharSize));
      break;
    case SizeRule::PrecisionScale:
      c.expectPunct('(');
      field.precision = c.number("a precision");
      // decimal(10) is valid and leaves field.scale as FieldDef set it; decimal(10,2) sets 2.
      if (c.acceptPunct(',')) field.scale = c.number("a scale");
      c.expectPunct(')');
      // A scale from number() cannot be negative, so only its upper bound is tested: decimal(4,4)
      // passes, decimal(4,5) does not.
      if (field.precision < 1 || field.precision > kMaxPrecision || field.scale > field.precision)
        fail("precision of field '" + field.name + "' must be 1 to " + std::to_string(kMaxPrecision) +
             " and its scale at most the precision");
      break;
  }
}

bool isCharacter(FieldType t) { return t == FieldType::FixedChar || t == FieldType::VarChar || t == FieldType::Memo; }

engine::TableDefinition* findTable(Schema& schema, const std::string& name) {
  for (auto& t : schema.tables)
    if (engine::text::equalsNoCase(t.name, name)) return &t;
  return nullptr;
}

// Refuses unknown names and repeats. Repeats are found ignoring case: for (NEV, nev) the second
// name matches the first at j = 0.
void checkFieldsExist(const engine::TableDefinition& table, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (findField(table.fields, names[i]) < 0) fail("table " + table.name + " has no field '" + names[i] + "'");
    for (std::size_t j = 0; j < i; ++j)
      if (engine::text::equalsNoCase(names[i], names[j])) fail("field '" + names[i] + "' is listed twice");
  }
}

// Builds the Schema line by line. current_ is true while the last table in schema_.tables may
// still take field lines; the next unindented table or index line closes it. One Parser serves one
// text, as run moves the schema out and does not reset the counters.
class Parser {
 public:
  Schema run(const std::string& text) {
    std::size_t start = 0;
    // start may equal the size, so empty text, or the part after a final newline, is one more
    // empty line, which is skipped. Text 'A', newline, 'B' has size 3: passes start at 0 and 2,
    // then 4 ends the loop.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++lineNo_;
      try {
        line(std::string_view(text).substr(start, end - start));
      } catch (const LineError& e) {
        throw std::runtime_error("line " + std::to_string(lineNo_) + ": " + e.what());
      }
      start = end + 1;
    }
    // The last table has no following line to close it, so its check for fields runs here.
    finishTable();
    return std::move(schema_);
  }

 private:
  void line(std::string_view raw) {
    std::string_view content = trim(raw);
    // Blank and comment lines return before finishTable, so they may stand among a table's fields,
    // even unindented.
    if (content.empty() || content.front() == '#') return;
    bool indented = isSpace(raw.front());
    Cursor c(tokenize(content));
    if (!indented) {
      finishTable();
      if (c.acceptKeyword("table")) return tableLine(c);
      if (c.acceptKeyword("index")) return indexLine(c);
      fail("expected 'table' or 'index' (field lines are indented under their table)");
    }
    if (!current_) fail("field line outside a table");
    // Both words are checked so that a field may itself be named primary, as in 'primary integer'.
    if (c.peekKeyword("primary") && c.peekKeyword("key", 1)) return primaryKeyLine(c);
    fieldLine(c);
  }

  void tableLine(Cursor& c) {
    std::string name = c.identifier("a table name");
    c.expectEnd();
    if (findTable(schema_, name)) fail("table " + name + " is defined twice");
    schema_.tables.push_back({name, {}, {}});
    current_ = true;
    tableLineNo_ = lineNo_;
  }

  void fieldLine(Cursor& c) {
    engine::TableDefinition& table = schema_.tables.back();
    FieldDef field;
    field.name = c.identifier("a field name");
    if (findField(table.fields, field.name) >= 0) fail("field " + field.name + " is defined twice");
    parseType(c, field);
    if (c.acceptKeyword("not")) {
      c.expectKeyword("null");
      field.required = true;
    }
    c.expectEnd();
    table.fields.push_back(field);
  }

  void primaryKeyLine(Cursor& c) {
    engine::TableDefinition& table = schema_.tables.back();
    c.expectKeyword("primary");
    c.expectKeyword("key");
    if (!table.primaryKey.empty()) fail("table " + table.name + " has a second primary key");
    std::vector<std::string> names = c.identifierList("a field name");
    c.expectEnd();
    // Only fields read so far are known, so the key line has to follow the fields it names; more
    // fields may come after it.
    checkFieldsExist(table, names);
    table.primaryKey = names;
  }

  void indexLine(Cursor& c) {
    engine::IndexDefinition index;
    index.name = c.identifier("an index name");
    c.expectKeyword("on");
    index.table = c.identifier("a table name");
    c.expectPunct('(');
    index.fields = c.identifierList("a field name");
    c.expectPunct(')');
    while (!c.atEnd()) {
      if (c.acceptKeyword("unique")) {
        index.unique = true;
      } else if (c.acceptKeyword("descending")) {
        index.descending = true;
      } else if (c.acceptKeyword("case")) {
        c.expectKeyword("insensitive");
        index.caseInsensitive = true;
      } else {
        fail("expected 'unique', 'descending' or 'case insensitive' after the field list");
      }
    }
    for (const auto& other : schema_.indexes)
      if (engine::text::equalsNoCase(other.name, index.name)) fail("index " + index.name + " is defined twice");
    if (index.caseInsensitive && index.fields.size() != 1) fail("a case insensitive index has exactly one field");
    // Tables of this file are checked here; others are the database's business.
    if (const engine::TableDefinition* table = findTable(schema_, index.table)) {
      // Must run first: it proves the field exists, so that findField below cannot give a negative
      // subscript. An index line above its table's line skips this block, as the table is not
      // known yet.
      checkFieldsExist(*table, index.fields);
      if (index.caseInsensitive && !isCharacter(table->fields[findField(table->fields, index.fields[0])].type))
        fail("a case insensitive index needs a character field");
    }
    schema_.indexes.push_back(std::move(index));
  }

  void finishTable() {
    if (!current_) return;
    current_ = false;
    const engine::TableDefinition& table = schema_.tables.back();
    // Thrown as a plain runtime_error with the table line's own number; as a LineError it would
    // get the number of the line that closed the table.
    if (table.fields.empty())
      throw std::runtime_error("line " + std::to_string(tableLineNo_) + ": table " + table.name + " has no fields");
  }

  Schema schema_;
  int lineNo_ = 0;
  int tableLineNo_ = 0;
  bool current_ = false;
};

}  // namespace

Schema parseSchema(const std::string& text) { return Parser().run(text); }

void createSchemaObjects(engine::Connection& connection, const Schema& schema) {
  engine::Error err;
  engine::Administration* administration = nullptr;
  check(engine::administrationOf(connection, administration, err), err);
  for (const auto& table : schema.tables) check(administration->createTable(table, err), err);
  // All tables are created before the first index, so in the file an index may precede its table.
  for (const auto& index : schema.indexes) check(administration->createIndex(index, err), err);
}

void applySchema(engine::Connection& connection, const Schema& schema) {
  inTransaction(connection, [&] { createSchemaObjects(connection, schema); });
}

}  // namespace admin
