// Logging in to a database server: refusals carry the server's own words and
// never the password; the activity hook sees every wait for the server.
#include "EngineFixture.h"

using namespace enginetest;
using engine::Status;

namespace {

class PgLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = PgServer::fromEnvironment();
    if (!server_.available()) PG_TEST_SERVER_MISSING();
  }
  void writeAlias(const std::string& extra, const std::string& port = "") {
    config_.reset();
    config_ = std::make_unique<ConfigFile>(
        dir_, "[ABI]\nDRIVER = POSTGRESQL\nHOST = " + server_.host + "\nPORT = " + (port.empty() ? server_.port : port) +
                  "\nDBNAME = " + server_.database + "\nUSER NAME = " + server_.user + "\n" + extra);
  }
  Status connect(const engine::Credentials* credentials, engine::Error& err) {
    engine::Engine* e = engine::startEngine(err);
    if (!e) return Status::Failed;
    e->setActivityHook([this] { ++activity_; });
    std::unique_ptr<engine::Connection> c;
    Status st = e->connect("ABI", credentials, c, err);
    if (st == Status::Ok) {
      std::vector<std::string> names;
      const int before = activity_;
      st = c->tableNames(names, err);
      EXPECT_GT(activity_, before) << "a query waits for the server";
    }
    c.reset();
    e->shutdown();
    delete e;
    return st;
  }

  PgServer server_;
  TempDir dir_;
  std::unique_ptr<ConfigFile> config_;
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
      {"password kept in the alias", "PASSWORD = " + wrong + "\n", "", server_.password,
       engine::code::kConfigInvalid, "asked for at login"},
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

}  // namespace
