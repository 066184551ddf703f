// A progress line for long work on a terminal: done of total, rate and time
// left, redrawn in place (carriage return) a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace admin {

class ProgressLine {
 public:
  // `unit` names what is counted ("records").
  ProgressLine(std::ostream& out, std::int64_t total, std::string unit);
  // Redraws when the last drawing is old enough (or `done` reached total).
  void update(std::int64_t done);
  // Removes the line, leaving the cursor at the start of an empty line.
  void clear();

  // The text of the line: "1,234 of 10,000 records, 5,678 records/s, 0:02 left".
  static std::string text(std::int64_t done, std::int64_t total, double seconds, const std::string& unit);

 private:
  std::ostream& out_;
  std::int64_t total_;
  std::string unit_;
  std::chrono::steady_clock::time_point start_, drawn_;
  std::size_t width_ = 0;
};

}  // namespace admin
