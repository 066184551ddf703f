// What the fuzz harnesses share: a property that must hold aborts the run
// with a message, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, message)                                           \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", message, #condition); \
      std::abort();                                                              \
    }                                                                            \
  } while (false)
