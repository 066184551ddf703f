// A demo database in a plain SQLite connection, as the sqlite3 shell or a
// database browser would open it: its case-insensitive indexes are built on
// events_fold, which only the loadable extension provides there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "AdminFixture.h"
#include "admin/Demo.h"

namespace {

class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~PlainSqlite() { sqlite3_close(db_); }
  sqlite3* db() const { return db_; }
  // Runs one statement; the first column of its first row, or "error: ..." .
  std::string run(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return std::string("error: ") + sqlite3_errmsg(db_);
    std::string out;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE) out = std::string("error: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(FoldExtension, OtherSqliteProgramsCheckAndWriteTheDatabase) {
  admintest::AdminFixture db;
  admin::buildDemo(db.connection());
  const std::string update = "UPDATE TRESZTVEVO SET NEV = 'Ötvös Zsófia' WHERE RAZON = 2";
  {
    PlainSqlite plain(db.dbPath());
    // Without the extension the indexes cannot be checked or written.
    EXPECT_NE(plain.run("PRAGMA integrity_check").find("events_fold"), std::string::npos);
    EXPECT_NE(plain.run(update).find("events_fold"), std::string::npos);

    ASSERT_EQ(sqlite3_db_config(plain.db(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr), SQLITE_OK);
    char* message = nullptr;
    ASSERT_EQ(sqlite3_load_extension(plain.db(), EVENTS_FOLD_EXTENSION, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // The check recomputes every index entry: it passes only when the
    // extension folds the stored Hungarian names exactly as the engine did.
    EXPECT_EQ(plain.run("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(plain.run(update), "");
    EXPECT_EQ(sqlite3_changes(plain.db()), 1);
    EXPECT_EQ(plain.run("PRAGMA integrity_check"), "ok");
  }

  auto participants = db.open("TRESZTVEVO", false);
  engine::Row row;
  engine::Error err;
  ASSERT_EQ(participants->seekPrefix(1, "ÖTVÖS zs", row, err), engine::Status::Ok);
  EXPECT_EQ(row.values.at(0), engine::Value::integer(2));
  EXPECT_EQ(row.values.at(1), engine::Value::text("Ötvös Zsófia"));
}

}  // namespace
