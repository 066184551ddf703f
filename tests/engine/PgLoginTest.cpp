// Logging in to a database server: refusals carry the server's own words and
// never the password; the activity hook sees every wait for the server; the
// login used is exactly the one typed.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "EngineFixture.h"

using namespace enginetest;
using testsupport::ScopedVariable;

namespace {

class PgLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = PgServer::fromEnvironment();
    if (!server_.available()) PG_TEST_SERVER_MISSING();
  }
  void writeAlias(const std::string& extra, const std::string& port = "") {
    config_.reset();
    testsupport::AliasParams params = server_.aliasParams(server_.database);
    if (!port.empty()) params["PORT"] = port;
    config_ = std::make_unique<testsupport::ScopedConfig>(dir_, testsupport::aliasSection("ABI", params) + extra);
  }
  Status connect(const engine::Credentials* credentials, engine::Error& err) {
    std::unique_ptr<engine::Engine> e = engine::startEngine(config_->options(), err);
    if (!e) return Status::Failed;
    e->setActivityHook([this] {
      ++activity_;
      return engine::WaitAnswer::KeepWaiting;
    });
    std::unique_ptr<engine::Connection> c;
    Status st = e->connect("ABI", credentials, c, err);
    if (st == Status::Ok) {
      std::vector<std::string> names;
      const int before = activity_;
      st = c->tableNames(names, err);
      EXPECT_GT(activity_, before) << "a query waits for the server";
    }
    c.reset();
    return st;
  }

  PgServer server_;
  testsupport::TempFolder dir_;
  std::unique_ptr<testsupport::ScopedConfig> config_;
  int activity_ = 0;
};

TEST_F(PgLogin, RightPasswordConnectsAndTheHookSeesTheWaits) {
  writeAlias("");
  engine::Credentials login{server_.user, server_.password};
  engine::Error err;
  EXPECT_EQ(connect(&login, err), Status::Ok) << describe(err);
  EXPECT_GT(activity_, 0);
}

TEST_F(PgLogin, RefusalsNameTheReasonAndNeverThePassword) {
  struct Case {
    const char* what;
    std::string aliasExtra;
    std::string port;
    std::string password;
    std::uint32_t code;
    std::string text;  // part of the first text
  };
  const std::string wrong = "wr0ng'; --pass";
  const std::vector<Case> cases = {
      {"wrong password", "", "", wrong, engine::code::kLoginFailed, "password authentication failed"},
      {"no password", "", "", "", engine::code::kLoginFailed, "password"},
      {"password kept in the alias", "PASSWORD = " + wrong + "\n", "", server_.password, engine::code::kConfigInvalid,
       "asked for at login"},
      {"server not there", "", "1", server_.password, engine::code::kConnectFailed, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeAlias(c.aliasExtra, c.port);
    engine::Credentials login{server_.user, c.password};
    engine::Error err;
    ASSERT_EQ(connect(&login, err), Status::Failed);
    EXPECT_EQ(err.code, c.code) << describe(err);
    ASSERT_FALSE(err.texts.empty());
    EXPECT_NE(err.texts[0].find(c.text), std::string::npos) << describe(err);
    EXPECT_EQ(describe(err).find(wrong), std::string::npos) << "the password is never shown";
    EXPECT_EQ(describe(err).find(server_.password), std::string::npos);
  }
}

// Each place libpq reads a login from on its own. Without a login (no
// dialog) each one lets the connection in, so each is really there; with a
// login whose password is empty, none of them may fill it in.
TEST_F(PgLogin, AnEmptyPasswordIsNotFilledInFromTheEnvironmentOrAFile) {
  const std::string line = server_.host + ":" + server_.port + ":*:" + server_.user + ":" + server_.password + "\n";
  std::filesystem::create_directories(dir_.path() + "/home");
  dir_.writeFile("pgpass", line);
  dir_.writeFile("home/.pgpass", line);
  dir_.writeFile("services", "[events_login]\npassword=" + server_.password + "\n");
  for (const char* file : {"pgpass", "home/.pgpass", "services"}) chmod((dir_.path() + "/" + file).c_str(), 0600);
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::string>> variables;
  } sources[] = {
      {"PGPASSWORD", {{"PGPASSWORD", server_.password}}},
      {"PGPASSFILE", {{"PGPASSFILE", dir_.path() + "/pgpass"}}},
      {"~/.pgpass", {{"HOME", dir_.path() + "/home"}}},
      {"service file", {{"PGSERVICEFILE", dir_.path() + "/services"}, {"PGSERVICE", "events_login"}}},
  };
  writeAlias("");
  for (const auto& source : sources) {
    SCOPED_TRACE(source.what);
    std::vector<std::unique_ptr<ScopedVariable>> set;
    for (const auto& [name, value] : source.variables) set.push_back(std::make_unique<ScopedVariable>(name, value));
    engine::Error err;
    ASSERT_EQ(connect(nullptr, err), Status::Ok) << "without a login libpq finds the password: " << describe(err);
    engine::Credentials typed{server_.user, ""};
    EXPECT_EQ(connect(&typed, err), Status::Failed);
    EXPECT_EQ(err.code, engine::code::kLoginFailed) << describe(err);
    for (const auto& [name, value] : source.variables) {
      EXPECT_STREQ(getenv(name), value.c_str()) << "the environment is as it was";
    }
  }
}

// The user name typed in the login dialog is the one used, even when the
// alias or PGUSER names another; a cleared one is refused before connecting.
TEST_F(PgLogin, TheTypedUserNameIsTheOneUsed) {
  ScopedVariable user("PGUSER", server_.user);
  writeAlias("");
  const struct {
    const char* what;
    std::string userName;
    std::string text;  // part of the first text
  } cases[] = {
      {"cleared", "", "A user name is needed"},
      {"another", "events_nobody", "events_nobody"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Credentials typed{c.userName, server_.password};
    engine::Error err;
    ASSERT_EQ(connect(&typed, err), Status::Failed);
    EXPECT_EQ(err.code, engine::code::kLoginFailed) << describe(err);
    EXPECT_NE(err.texts.at(0).find(c.text), std::string::npos) << describe(err);
  }
}

}  // namespace
