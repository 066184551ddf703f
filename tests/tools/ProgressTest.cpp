// The import's progress line: what it says, and that it leaves nothing behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "admin/Progress.h"

namespace {

TEST(ProgressLine, SaysDoneOfTotalRateAndTimeLeft) {
  struct Case {
    std::int64_t done, total;
    double seconds;
    const char* expected;
  };
  const Case cases[] = {
      {0, 1000, 0.0, "0 of 1,000 records"},
      {250000, 1000000, 2.5, "250,000 of 1,000,000 records, 100,000 records/s, 0:08 left"},
      {1000, 1000, 0.5, "1,000 of 1,000 records, 2,000 records/s, 0:00 left"},
      {600, 1200, 60.0, "600 of 1,200 records, 10 records/s, 1:00 left"},
      {1, 10000000, 1.0, "1 of 10,000,000 records, 1 records/s, 2777:46:39 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(admin::ProgressLine::text(c.done, c.total, c.seconds, "records"), c.expected);
}

// The last count is always drawn, however soon it follows the first, and
// clearing blanks the whole line and returns to its start.
TEST(ProgressLine, DrawsTheEndAndClearsTheLine) {
  std::ostringstream out;
  admin::ProgressLine progress(out, 5, "records");
  progress.update(1);
  progress.update(5);
  const std::string last = out.str().substr(out.str().rfind('\r') + 1);
  EXPECT_EQ(last.substr(0, last.find(',')), "5 of 5 records");
  const std::size_t width = last.size();
  progress.clear();
  EXPECT_EQ(out.str().substr(out.str().size() - width - 2), "\r" + std::string(width, ' ') + "\r");
}

}  // namespace
