// A database file whose owner (or someone else) added a trigger that never
// ends: a Post in the window shows the wait panel, its Cancel ends the
// statement, and the typed name stays to be posted once the trigger is gone.
#include <sqlite3.h>

#include "UserStory.h"

namespace {

using namespace e2e;

void RunSql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class LongStatementStory : public UserStory {
 protected:
  void SetUp() override {
    UserStory::SetUp();
    WatchWaits();
  }
  void TearDown() override {
    StopWatchingWaits();
    UserStory::TearDown();
  }
};

TEST_P(LongStatementStory, CancelInTheWaitPanelEndsATriggerThatNeverEndsAndTheTypedNameStays) {
  const std::string file = Database().DatabasePath();
  RunSql(file,
         "CREATE VIEW endless AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT i FROM r;"
         "CREATE TRIGGER spin AFTER UPDATE ON TRESZTVEVO BEGIN SELECT count(*) FROM endless; END");
  OpenWindow();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  ASSERT_NO_FATAL_FAILURE(TypeIntoName());

  bool panelSeen = false;
  CancelAtTheWaitPanel(panelSeen);
  Press("DBNavigator1", Nav::nbPost);
  duringWait_ = nullptr;
  EXPECT_TRUE(panelSeen) << "the panel shows after about a second";
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("cancelled"), std::string::npos) << failures[0];
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  EXPECT_EQ(name.text(), kFirstName + "x");
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString()) << "nothing of the cancelled Post was written";

  RunSql(file, "DROP TRIGGER spin");
  Press("DBNavigator1", Nav::nbPost);
  EXPECT_EQ(failures.size(), 1u) << failures.back();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, LongStatementStory, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
