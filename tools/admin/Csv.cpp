// Reading and writing CSV records.
#include "admin/Csv.h"

#include <stdexcept>

namespace admin::csv {
namespace {

[[noreturn]] void malformed(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

bool needsQuotes(const std::string& s) {
  if (s.empty()) return true;  // tells an empty text from a null value
  // Comes after the empty case, since front() and back() need a character.
  if (s.front() == ' ' || s.back() == ' ') return true;
  // ";" too, so that programs reading ";"-separated files keep the field whole.
  return s.find_first_of(",;\"\r\n") != std::string::npos;
}

}  // namespace

// Characters are consumed only through here, so line_ also counts the line breaks inside quoted
// fields.
int Reader::get() {
  int c = in_.get();
  if (c == '\n') ++line_;
  return c;
}

// Each pass of the outer loop reads one field and leaves in c the character that ended it: a comma
// goes on, a line end or EOF completes the record. So "a," gives two fields, and an empty line
// gives one empty field.
bool Reader::next(std::vector<Field>& out) {
  out.clear();
  int c = get();
  if (c == EOF) return false;
  recordLine_ = line_ - (c == '\n' ? 1 : 0);
  Field field;
  for (;;) {
    if (c == '"' && field.text.empty() && !field.quoted) {
      field.quoted = true;
      for (;;) {
        c = get();
        // Names the record's first line, since by now the input has been read to its end.
        if (c == EOF) malformed(recordLine_, "a quoted field is not closed");
        if (c == '"') {
          // A doubled quote falls through and adds a single quote to the text.
          c = get();
          if (c != '"') break;  // closing quote; c is the character after it
        }
        field.text += static_cast<char>(c);
      }
      if (c == '\r' && in_.peek() == '\n') c = get();
      if (c != ',' && c != '\n' && c != EOF) malformed(line_, "unexpected character after a closing quote");
    } else {
      while (c != ',' && c != '\n' && c != EOF) {
        if (c == '"') malformed(line_, "a quote inside a field that does not begin with a quote");
        if (c == '\r' && in_.peek() == '\n') {
          c = get();
          break;
        }
        field.text += static_cast<char>(c);
        c = get();
      }
    }
    out.push_back(std::move(field));
    field = Field{};
    if (c != ',') return true;  // end of line or of input
    c = get();
  }
}

// A null writes nothing between the commas and an empty text writes a pair of quotes, so a;b, null
// and empty give "a;b",,"".
void writeRecord(std::ostream& out, const std::vector<std::optional<std::string>>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out << ',';
    if (!fields[i]) continue;
    const std::string& s = *fields[i];
    if (!needsQuotes(s)) {
      out << s;
      continue;
    }
    out << '"';
    for (char ch : s) {
      if (ch == '"') out << '"';
      out << ch;
    }
    out << '"';
  }
  out << "\r\n";
}

}  // namespace admin::csv
