// The PostgreSQL connection's exchanges at the wire: a request that libpq
// refuses to queue (more parameters than the protocol carries) fails with
// libpq's reason, and leaves nothing behind that a later exchange could take
// for its own results.
#include <gtest/gtest.h>

#include "PgTestServer.h"
#include "pg/PgCore.h"
#include "pg/PgOpen.h"

namespace {

using engine::Status;
using engine::Value;
using engine::pg::Core;
using engine::pg::ResultRow;
using engine::pg::Statement;

std::shared_ptr<Core> connect(const pgtest::PgServer& server) {
  const auto roundTrips = std::make_shared<engine::RoundTripCounter>(0);
  engine::pg::ConnectParams params;
  for (const auto& [k, v] : std::map<std::string, std::string>{{"host", server.host},
                                                               {"port", server.port},
                                                               {"dbname", server.database},
                                                               {"user", server.user},
                                                               {"password", server.password}})
    params.add(k, v);
  auto opener = std::make_unique<engine::pg::SessionOpener>(std::move(params), true, "TEST", "", nullptr, roundTrips);
  engine::Error err;
  PGconn* conn = opener->open(err);
  if (!conn) return nullptr;
  return std::make_shared<Core>(conn, std::move(opener), "TEST", nullptr, 8000, roundTrips, nullptr);
}

TEST(PgPipeline, ARequestLibpqRefusesFailsAndTheNextExchangeGetsItsOwnResults) {
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  if (!server.available()) {
    PG_TEST_SERVER_MISSING();
  }
  auto core = connect(server);
  ASSERT_TRUE(core);
  std::vector<std::string> first;
  // The server prepares it; libpq refuses to send its run with more values
  // than the protocol can count.
  const std::string refused = "SELECT 'refused' WHERE $1::int4 = 1";
  const std::vector<Value> tooMany(70000, Value::integer(1));
  engine::Error err;
  ASSERT_EQ(core->run({Statement{"SELECT 'first'", {}, [&](const ResultRow& r) { first.push_back(r.text(0)); }},
                       Statement{refused, tooMany, nullptr}},
                      err),
            Status::Failed);
  EXPECT_EQ(err.code, engine::code::kIo);
  bool named = false;
  for (const std::string& t : err.texts) named = named || t.find("parameters") != std::string::npos;
  EXPECT_TRUE(named) << "libpq's reason is given";
  EXPECT_TRUE(first.empty()) << "no rows are handed out from a failed exchange";

  for (const char* word : {"second", "third"}) {
    std::vector<std::string> got;
    err = {};
    ASSERT_EQ(core->query(
                  std::string("SELECT '") + word + "'", {}, [&](const ResultRow& r) { got.push_back(r.text(0)); }, err),
              Status::Ok)
        << (err.texts.empty() ? "" : err.texts[0]);
    EXPECT_EQ(got, std::vector<std::string>{word});
  }
}

}  // namespace
