// A test that needs a tool or a server the machine lacks: in CI (CI=true) it
// fails, so that nothing is skipped there without a word; elsewhere it skips
// with the reason. Use in a test body or SetUp:
//   if (!found) { SKIP_OR_FAIL_IN_CI("xdotool is not installed"); }
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testsupport {

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace testsupport

#define SKIP_OR_FAIL_IN_CI(reason)                                                   \
  do {                                                                               \
    if (::testsupport::RunningInCi()) GTEST_FAIL() << reason << " (required in CI)"; \
    else GTEST_SKIP() << reason;                                                     \
  } while (false)
