/*
 * Builds a status line from a count, a total and the time since construction, and draws it over
 * the previous one. update() limits how often that happens and leaves the wording to text(), which
 * reads no clock and so depends on its arguments alone. width_ links update() and clear(): it
 * tells both how many columns may need blanking.
 */
#include "admin/Progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace admin {
namespace {

// Redrawn at most this often: enough to see it move, cheap at any rate.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// 1234567 -> "1,234,567"
std::string grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The test counts the digits still to come: seven digits get commas at i = 1 and 4. Testing i
    // keeps "123456" from starting with one.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// Seconds as m:ss, or h:mm:ss from an hour on.
std::string clock(std::int64_t seconds) {
  auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (seconds >= 3600) return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
  return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, std::int64_t total, std::string unit)
    : out_(out), total_(total), unit_(std::move(unit)), start_(std::chrono::steady_clock::now()) {}

std::string ProgressLine::text(std::int64_t done, std::int64_t total, double seconds, const std::string& unit) {
  std::string line = grouped(done) + " of " + grouped(total) + " " + unit;
  // Without elapsed time or progress there is no rate to divide by.
  if (seconds <= 0 || done <= 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  line += ", " + grouped(std::llround(rate)) + " " + unit + "/s";
  // Clamped at zero when done passes total. With 200 of 1,000 done in 4 seconds the rate is 50,
  // leaving 800 / 50 = 16 seconds.
  const double left = static_cast<double>(std::max<std::int64_t>(total - done, 0)) / rate;
  return line + ", " + clock(std::llround(left)) + " left";
}

void ProgressLine::update(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  // Reaching the total skips the wait, so the final count is shown.
  if (now - drawn_ < kRedrawEvery && done < total_) return;
  drawn_ = now;
  const std::string line = text(done, total_, std::chrono::duration<double>(now - start_).count(), unit_);
  // Blanks wipe what a longer previous line left behind.
  out_ << '\r' << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
  width_ = std::max(width_, line.size());
}

void ProgressLine::clear() {
  // Nothing is on the line, so nothing is written.
  if (width_ == 0) return;
  out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace admin
