// CSV as RFC 4180 describes it: fields separated by commas, records by CRLF
// (LF accepted on input), fields holding commas, quotes or line breaks
// enclosed in double quotes with inner quotes doubled.
//
// A null value is an empty unquoted field; an empty text is written "".
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace admin::csv {

struct Field {
  std::string text;
  bool quoted = false;
  bool isNull() const { return !quoted && text.empty(); }
};

class Reader {
 public:
  explicit Reader(std::istream& in) : in_(in) {}
  // Reads the next record; false at the end of the input. Throws
  // std::runtime_error naming the line for malformed quoting.
  bool next(std::vector<Field>& out);
  // The line on which the last record read began (1-based).
  int recordLine() const { return recordLine_; }

 private:
  int get();
  std::istream& in_;
  int line_ = 1;
  int recordLine_ = 0;
};

void writeRecord(std::ostream& out, const std::vector<std::optional<std::string>>& fields);

}  // namespace admin::csv
