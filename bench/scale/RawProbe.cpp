// The engine's physical limit: the bare keyset queries, prepared once,
// through the SQLite C API on the same file. Each step reads the row's
// values as our cursor does.
#include <sqlite3.h>

#include <array>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Probes.h"
#include "Timing.h"

namespace scale {
namespace {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Runs with these integer parameters, reading every column of each row as
  // our cursor does. Returns the number of rows; the last one stays readable.
  int Run(std::initializer_list<std::int64_t> params) {
    int i = 0;
    for (std::int64_t p : params) sqlite3_bind_int64(stmt_, ++i, p);
    int rows = 0;
    while (sqlite3_step(stmt_) == SQLITE_ROW) {
      ++rows;
      const int columns = sqlite3_column_count(stmt_);
      last_.assign(static_cast<std::size_t>(columns), kNull);
      for (int c = 0; c < columns; ++c) {
        const int type = sqlite3_column_type(stmt_, c);
        if (type == SQLITE_TEXT) text_.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)));
        else if (type == SQLITE_INTEGER) last_[static_cast<std::size_t>(c)] = sqlite3_column_int64(stmt_, c);
      }
    }
    sqlite3_reset(stmt_);
    return rows;
  }
  // An integer column of the last row read; kNull when it held none.
  std::int64_t Int(int column) const { return last_[static_cast<std::size_t>(column)]; }
  static constexpr std::int64_t kNull = INT64_MIN;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  std::string text_;
  std::vector<std::int64_t> last_;
};

sqlite3* OpenDatabase(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file);
  }
  // Read as the engine's connection reads a local file: through a mapping.
  sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
  return db;
}

#define PEOPLE "SELECT rowid, RAZON, NEV, SZUL, ELOADO FROM TRESZTVEVO "
#define TALKS "SELECT rowid, EAZON, CIM, HOSSZ, ELOADO FROM TELOADAS "
#define ATTENDANCE "SELECT rowid, RAZON, EAZON FROM THALLGAT "

// The first row of each of the window's six cursors.
constexpr std::array kFirstRows = {
    PEOPLE "ORDER BY RAZON LIMIT 1",
    TALKS "ORDER BY EAZON LIMIT 1",
    PEOPLE "WHERE ELOADO = 'I' ORDER BY RAZON LIMIT 1",
    ATTENDANCE "ORDER BY RAZON, EAZON LIMIT 1",
    TALKS "ORDER BY EAZON LIMIT 1",
    PEOPLE "ORDER BY RAZON LIMIT 1",
};

void OpenSix(const std::string& file) {
  sqlite3* db = OpenDatabase(file);
  for (const char* sql : kFirstRows) Statement(db, sql).Run({});
  sqlite3_close(db);
}

// One step of a single-key keyset cursor, starting over at the other end.
struct KeyCursor {
  Statement first, last, next, prior;
  std::int64_t at = 0;
  void MoveTo(std::int64_t key) { at = key; }
  // Returns the statement holding the row reached.
  Statement& Step(bool forward) {
    Statement* used = forward ? &next : &prior;
    if (used->Run({at}) == 0) (used = forward ? &first : &last)->Run({});
    at = used->Int(1);
    return *used;
  }
};

// The same over the pair (RAZON, EAZON), with row values.
struct PairCursor {
  Statement first, last, next, prior;
  std::int64_t razon = 0, eazon = 0;
  void MoveTo(std::int64_t key) { razon = key, eazon = 0; }
  void Step(bool forward) {
    Statement* used = forward ? &next : &prior;
    if (used->Run({razon, eazon}) == 0) (used = forward ? &first : &last)->Run({});
    razon = used->Int(1);
    eazon = used->Int(2);
  }
};

// First and Last, then Next and Prior from the middle of the order.
template <class Cursor>
void ReportSteps(const std::string& prefix, Cursor& cursor, std::int64_t middle) {
  Report(prefix + ".first", PerCall([&] { cursor.first.Run({}); }));
  Report(prefix + ".last", PerCall([&] { cursor.last.Run({}); }));
  auto toMiddle = [&] { cursor.MoveTo(middle); };
  Report(prefix + ".next", PerCall([&] { cursor.Step(true); }, toMiddle));
  Report(prefix + ".prior", PerCall([&] { cursor.Step(false); }, toMiddle));
}

}  // namespace

int RunRaw(const ProbeArgs& args) {
  Report("open", PerCall([&] { OpenSix(args.database); }));
  sqlite3* db = OpenDatabase(args.database);
  {
    const std::int64_t middle = args.participants / 2;
    KeyCursor people{{db, PEOPLE "ORDER BY RAZON LIMIT 1"},
                     {db, PEOPLE "ORDER BY RAZON DESC LIMIT 1"},
                     {db, PEOPLE "WHERE RAZON > ? ORDER BY RAZON LIMIT 1"},
                     {db, PEOPLE "WHERE RAZON < ? ORDER BY RAZON DESC LIMIT 1"}};
    ReportSteps("t1", people, middle);

    PairCursor attendance{{db, ATTENDANCE "ORDER BY RAZON, EAZON LIMIT 1"},
                          {db, ATTENDANCE "ORDER BY RAZON DESC, EAZON DESC LIMIT 1"},
                          {db, ATTENDANCE "WHERE (RAZON, EAZON) > (?, ?) ORDER BY RAZON, EAZON LIMIT 1"},
                          {db, ATTENDANCE "WHERE (RAZON, EAZON) < (?, ?) ORDER BY RAZON DESC, EAZON DESC LIMIT 1"}};
    ReportSteps("th", attendance, middle);

    // The presenter list: exact search, and the list of 7 around the found row.
    Statement pick(db, "SELECT rowid, RAZON FROM TRESZTVEVO WHERE ELOADO = 'I' AND RAZON >= ? ORDER BY RAZON LIMIT 1");
    std::mt19937_64 rng(7);
    std::vector<std::int64_t> keys;
    while (keys.size() < kLookupKeys) {
      if (pick.Run({1 + static_cast<std::int64_t>(rng() % args.participants)}) > 0) keys.push_back(pick.Int(1));
    }
    Statement exact(db, PEOPLE "WHERE ELOADO = 'I' AND RAZON = ? ORDER BY RAZON LIMIT 1");
    Statement before(db, PEOPLE "WHERE ELOADO = 'I' AND RAZON < ? ORDER BY RAZON DESC LIMIT 3");
    Statement after(db, PEOPLE "WHERE ELOADO = 'I' AND RAZON > ? ORDER BY RAZON LIMIT 3");
    std::size_t k = 0;
    auto firstKey = [&] { k = 0; };
    Report("lookup.exact", PerCall([&] { exact.Run({keys[k++ % keys.size()]}); }, firstKey));
    Report("lookup.list", PerCall(
                              [&] {
                                const std::int64_t key = keys[k++ % keys.size()];
                                exact.Run({key});
                                before.Run({key});
                                after.Run({key});
                              },
                              firstKey));

    // Stepping through presentations, looking up each presenter's name.
    KeyCursor talks{{db, TALKS "ORDER BY EAZON LIMIT 1"},
                    {db, TALKS "ORDER BY EAZON DESC LIMIT 1"},
                    {db, TALKS "WHERE EAZON > ? ORDER BY EAZON LIMIT 1"},
                    {db, TALKS "WHERE EAZON < ? ORDER BY EAZON DESC LIMIT 1"}};
    // From the first presentation, as ours: the same rows in every batch.
    Report("relation.next", PerCall(
                                [&] {
                                  const Statement& row = talks.Step(true);
                                  if (row.Int(4) != Statement::kNull) exact.Run({row.Int(4)});
                                },
                                [&] {
                                  talks.first.Run({});
                                  talks.MoveTo(talks.first.Int(1));
                                }));
  }
  const double mapped = MappedKb(args.database);
  sqlite3_close(db);
  ReportPeakMemory("peak_kb", mapped);
  return 0;
}

}  // namespace scale
