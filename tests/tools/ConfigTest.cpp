/*
 * Writes aliases to an engine.ini in a temporary directory and checks them both as inih reads them
 * back and as raw text. The fixture's path has parent directories that do not exist yet, so a
 * first writeAlias has to create them; tests that plant their own text do so themselves. After a
 * refused write the whole text is compared with what was there before. The path test needs no
 * fixture and works through environment variables.
 */
#include <gtest/gtest.h>
#include <ini.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "TempAlias.h"
#include "admin/Config.h"
#include "engine/config_location.h"
#include "engine/configuration.h"

namespace fs = std::filesystem;

class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "events-config-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // dir_ can be set only afterwards.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir_ = pattern;
    path_ = dir_ + "/sub/dir/engine.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string fileText() {
    std::ifstream in(path_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What the engine's parser (inih) reads back: "section/key" -> value.
  std::map<std::string, std::string> parsed() {
    std::map<std::string, std::string> out;
    // Without a capture the lambda converts to the function pointer that ini_parse takes, so the
    // map travels through user. inih treats a return of 0 as an error.
    auto handler = [](void* user, const char* section, const char* key, const char* value) {
      (*static_cast<std::map<std::string, std::string>*>(user))[std::string(section) + "/" + key] = value;
      return 1;
    };
    EXPECT_EQ(ini_parse(path_.c_str(), handler, &out), 0);
    return out;
  }

  std::string dir_, path_;
};

TEST_F(Config, ReplacesOneAliasWithoutRegardToCaseAndKeepsTheOthers) {
  admin::writeAlias(path_, "ABI", {{"DRIVER", "SQLITE"}, {"PATH", "/a/events.db"}});
  admin::writeAlias(path_, "Other", {{"DRIVER", "POSTGRESQL"}, {"HOST", "127.0.0.1"}, {"USER NAME", "kati"}});
  admin::writeAlias(path_, "abi", {{"DRIVER", "SQLITE"}, {"PATH", "/b/x; y.db"}});

  auto ini = parsed();
  // Two keys in abi and three in Other make 5; had ABI stayed beside abi, there would be 7.
  EXPECT_EQ(ini.size(), 5u);
  // inih starts an inline comment at a semicolon that follows white space, so this one stays part
  // of the value.
  EXPECT_EQ(ini["abi/PATH"], "/b/x; y.db");
  EXPECT_EQ(ini.count("ABI/PATH"), 0u);
  EXPECT_EQ(ini["Other/HOST"], "127.0.0.1");
  EXPECT_EQ(ini["Other/USER NAME"], "kati");

  std::map<std::string, std::string> params;
  ASSERT_TRUE(admin::readAlias(path_, "OTHER", params));
  EXPECT_EQ(params["DRIVER"], "POSTGRESQL");
  EXPECT_FALSE(admin::readAlias(path_, "missing", params));

  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Config, RefusesWhatTheParserWouldReadDifferently) {
  admin::writeAlias(path_, "ABI", {{"DRIVER", "SQLITE"}});
  const std::string before = fileText();
  // The last entry holds two keys because std::map compares case; writeAlias has to notice that
  // they are the same key to a reader that ignores it.
  const std::map<std::string, std::string> bad[] = {
      {{"PATH", "/x ;comment"}},
      {{"PATH", " leading"}},
      {{"PATH", "two\nlines"}},
      {{"A=B", "x"}},
      {{"PATH", std::string(250, 'x')}},
      {{"sslpassword", "x"}},
      {{"Password", "x"}},
      {{"SSLMODE", "verify-full"}, {"sslmode", "disable"}},
  };
  for (const auto& params : bad) {
    SCOPED_TRACE(params.begin()->first + "=" + params.begin()->second);
    EXPECT_THROW(admin::writeAlias(path_, "ABI", params), std::runtime_error);
  }
  EXPECT_THROW(admin::writeAlias(path_, "A]B", {{"DRIVER", "SQLITE"}}), std::runtime_error);
  EXPECT_THROW(admin::writeAlias(path_, std::string(engine::kConfigMaxSectionName + 1, 'A'), {{"DRIVER", "SQLITE"}}),
               std::runtime_error);
  EXPECT_EQ(fileText(), before);
}

TEST_F(Config, LeavesAFileThatDoesNotParseAlone) {
  fs::create_directories(fs::path(path_).parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // writeAlias reads it.
  std::ofstream(path_) << "[ABI\nDRIVER=SQLITE\n";
  EXPECT_THROW(admin::writeAlias(path_, "X", {{"DRIVER", "SQLITE"}}), std::runtime_error);
  EXPECT_EQ(fileText(), "[ABI\nDRIVER=SQLITE\n");
}

// Reading names the line the engine's reader stopped at and, as it changes
// nothing, does not claim to have left anything unchanged; writing refuses
// the same file and keeps it as it was.
TEST_F(Config, AFileTheEngineRefusesIsNeitherReadNorRewritten) {
  fs::create_directories(fs::path(path_).parent_path());
  // DBNAME= and 192 letters make 199 characters, which fills inih's default line buffer of 200
  // bytes with its closing NUL. A reader that carried on would take SSLMODE=disable for a line of
  // its own, overriding verify-full.
  const std::string text = "[ABI]\nSSLMODE=verify-full\nDBNAME=" + std::string(192, 'd') + "SSLMODE=disable\n";
  std::ofstream(path_) << text;
  std::map<std::string, std::string> params;
  try {
    admin::readAlias(path_, "ABI", params);
    ADD_FAILURE() << "read a file with an over-long line";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 3:"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("unchanged"), std::string::npos) << e.what();
  }
  try {
    admin::writeAlias(path_, "OTHER", {{"DRIVER", "SQLITE"}});
    ADD_FAILURE() << "rewrote a file with an over-long line";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 3:"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("unchanged"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fileText(), text);
}

TEST(ConfigPath, FollowsTheEnvironment) {
  testsupport::ScopedVariable config("EVENTS_ENGINE_CONFIG", "/tmp/e.ini");
  EXPECT_EQ(engine::configFilePath(), "/tmp/e.ini");
  // While this variable is set, its value is the whole path; it has to go before the
  // XDG_CONFIG_HOME branch can be reached.
  unsetenv("EVENTS_ENGINE_CONFIG");
  testsupport::ScopedVariable configHome("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(engine::configFilePath(), "/tmp/cfg/events/engine.ini");
  testsupport::ScopedVariable dataHome("XDG_DATA_HOME", "/tmp/data");
  EXPECT_EQ(admin::defaultDemoDatabasePath(), "/tmp/data/events/events.db");
}
