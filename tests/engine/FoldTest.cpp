// Case folding of search texts and names (the engine's own and the SQL
// function's), code point counting and the upper bound of a prefix search,
// with expectations worked out from the Unicode tables by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Fold.h"

namespace {

using engine::text::codePointCount;
using engine::text::foldCase;
using engine::text::prefixUpperBound;

TEST(Fold, HungarianAndOtherLettersFoldAsUnicodeSays) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"", ""},
      {"ABC xyz 09 @[`{", "abc xyz 09 @[`{"},  // ASCII only
      {"Kovács ANNA", "kovács anna"},          // ASCII letters in a non-ASCII text
      {"ŐRY ŰR Őry", "őry űr őry"},            // double acute: U+0150/U+0170
      {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árvíztűrő tükörfúrógép"},
      {"Straße", "strasse"},  // ß expands to two letters
      {"STRASSE", "strasse"},
      {"\xE1\xBA\x9E", "ss"},          // capital sharp s U+1E9E
      {"ΣΟΦΟΣ σοφος", "σοφοσ σοφοσ"},  // final sigma folds too
      {"\xC4\xB0", "i\xCC\x87"},       // dotted capital I: i + U+0307
      {"A\xFF"
       "B",
       "a\xEF\xBF\xBD"
       "b"},  // a malformed byte: U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foldCase(c.text), c.folded);
  }
}

TEST(Fold, CodePointsAreCountedNotBytes) {
  EXPECT_EQ(codePointCount(""), 0u);
  EXPECT_EQ(codePointCount("Nagy"), 4u);
  EXPECT_EQ(codePointCount("Őrs"), 3u);
  EXPECT_EQ(codePointCount("\xF0\x9F\x98\x80!"), 2u);  // a four-byte code point and one more
}

// The bound is the prefix with its last code point raised by one; a last
// code point that cannot be raised is dropped and the one before it raised.
TEST(Fold, APrefixBoundLiesAboveEveryTextBeginningWithIt) {
  struct Case {
    std::string prefix;
    std::optional<std::string> bound;
  } cases[] = {
      {"ab", "ac"},
      {"Ő", "ő"},                        // U+0150 -> U+0151
      {"a\x7F", "a\xC2\x80"},            // one byte grows to two
      {"\xED\x9F\xBF", "\xEE\x80\x80"},  // U+D7FF -> U+E000, past the surrogates
      {"a\xF4\x8F\xBF\xBF", "b"},        // U+10FFFF cannot be raised
      {"\xF4\x8F\xBF\xBF", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(prefixUpperBound(c.prefix), c.bound);
    if (c.bound) {
      EXPECT_LT(c.prefix + "\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF", *c.bound);
    }
  }
}

}  // namespace

// AddressSanitizer reserves far more address space than any limit below.
#if !defined(__SANITIZE_ADDRESS__)
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include "text/FoldSqlFunction.h"

namespace {

rlim_t addressSpaceInUse() {
  FILE* status = std::fopen("/proc/self/status", "r");
  unsigned long long kb = 0;
  char line[256];
  while (status && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
  if (status) std::fclose(status);
  return static_cast<rlim_t>(kb) << 10;
}

// events_fold of a text larger than the memory left: SQLite reports "out
// of memory" as it does for its own upper(), instead of the process ending
// with an exception thrown through SQLite's C code.
TEST(FoldSqlFunction, OutOfMemoryIsReportedToSqliteNotThrownThroughIt) {
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || engine::text::registerFoldFunction(db) != SQLITE_OK) _exit(2);
    // 64 MB of 'Á' (two bytes each), made before the limit.
    if (sqlite3_exec(db, "CREATE TABLE t AS SELECT replace(hex(zeroblob(16000000)), '0', 'Á') AS x", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      _exit(3);
    // Room for SQLite to read the text (a copy of it, shown by the first
    // statement), not for folding it (several times its size).
    struct rlimit limit{};
    limit.rlim_cur = limit.rlim_max = addressSpaceInUse() + (160ull << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    auto step = [db](const char* sql) {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(st);
      sqlite3_finalize(st);
      return rc;
    };
    if (step("SELECT length(substr(x, 2)) FROM t") != SQLITE_ROW) _exit(5);
    try {
      const int rc = step("SELECT length(events_fold(x)) FROM t");
      _exit(rc == SQLITE_NOMEM && std::string(sqlite3_errmsg(db)) == "out of memory" ? 0 : 6);
    } catch (...) {
      _exit(7);  // thrown through SQLite (which may have aborted before)
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
#endif
