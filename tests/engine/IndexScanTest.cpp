// Steps, ends and the prefix search in every order the program uses are each
// one index range scan, however many rows share a name: the database itself
// is asked (EXPLAIN) how it runs the statements the engine sends. A step
// backward in a key order is one seek, as a step forward is.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>

#include "EngineFixture.h"
#include "common/StatementObserver.h"
#include "pg/PgCore.h"
#include "text/Fold.h"

using namespace enginetest;

namespace {

struct Statement {
  std::string sql;
  std::vector<Value> params;
};

// Collects the statements the engine runs while it lives.
class Recorder {
 public:
  explicit Recorder(engine::common::StatementObserver& slot) : slot_(slot) {
    slot_ = [this](const std::string& sql, const std::vector<Value>& params) { seen.push_back({sql, params}); };
  }
  ~Recorder() { slot_ = nullptr; }
  std::vector<Statement> seen;

 private:
  engine::common::StatementObserver& slot_;
};

void foldForPlans(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!text) return sqlite3_result_null(context);
  sqlite3_result_text(context, engine::text::foldCase(text).c_str(), -1, SQLITE_TRANSIENT);
}

class IndexScans : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    createPeople();
    create({"ATT",
            {field("RAZON", FieldType::Int32, 0, true), field("EAZON", FieldType::Int32, 0, true)},
            {"RAZON", "EAZON"}});
    // 4,000 people under 40 names (every tenth without one): about a hundred
    // rows share each name, as in a large conference series.
    directExec(postgres()
                   ? "INSERT INTO \"PEOPLE\" SELECT g, CASE WHEN g % 10 = 0 THEN NULL ELSE 'Név ' || (g % 40) END "
                     "FROM generate_series(1, 4000) g"
                   : "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 4000) "
                     "INSERT INTO PEOPLE SELECT g, CASE WHEN g % 10 = 0 THEN NULL ELSE 'Név ' || (g % 40) END FROM s");
    directExec(postgres() ? "INSERT INTO \"ATT\" SELECT g / 5, g % 5 FROM generate_series(5, 20004) g"
                          : "WITH RECURSIVE s(g) AS (SELECT 5 UNION ALL SELECT g + 1 FROM s WHERE g < 20004) "
                            "INSERT INTO ATT SELECT g / 5, g % 5 FROM s");
    // The indexes after the rows: another SQLite client lacks the folding function.
    index({"PEOPLE_NEV_CI", "PEOPLE", {"NEV"}, false, false, true});
    index({"PEOPLE_NEV", "PEOPLE", {"NEV"}});
    if (postgres()) directExec("ANALYZE");
  }

  // The database's plan for a statement, one line per node.
  std::string plan(const Statement& st) {
    std::string out;
    if (postgres()) {
      const PgServer s = PgServer::fromEnvironment();
      const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
      const std::string database = databaseFile();
      const char* values[] = {s.host.c_str(),     s.port.c_str(),   s.user.c_str(),
                              s.password.c_str(), database.c_str(), nullptr};
      PGconn* c = PQconnectdbParams(keys, values, 0);
      std::vector<std::string> texts;
      std::vector<const char*> params;
      texts.reserve(st.params.size());
      for (const Value& v : st.params) {
        texts.push_back(v.isNull() ? "" : engine::pg::paramText(v));
        params.push_back(v.isNull() ? nullptr : texts.back().c_str());
      }
      PGresult* r = PQexecParams(c, ("EXPLAIN " + st.sql).c_str(), static_cast<int>(params.size()), nullptr,
                                 params.data(), nullptr, nullptr, 0);
      EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
      for (int i = 0; i < PQntuples(r); ++i) out += std::string(PQgetvalue(r, i, 0)) + "\n";
      PQclear(r);
      PQfinish(c);
      return out;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_function_v2(db, engine::text::kFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &foldForPlans, nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + st.sql).c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    for (std::size_t i = 0; i < st.params.size(); ++i) {
      const Value& v = st.params[i];
      const int at = static_cast<int>(i + 1);
      if (v.isInteger()) sqlite3_bind_int64(s, at, v.asInteger());
      else if (v.isText()) sqlite3_bind_text(s, at, v.asText().c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(s, at);
    }
    while (sqlite3_step(s) == SQLITE_ROW)
      out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return out;
  }

  // Fails the test when a statement's plan sorts rows or reads the whole table.
  void expectIndexRanges(const std::vector<Statement>& statements) {
    ASSERT_FALSE(statements.empty());
    for (const Statement& st : statements) {
      const std::string p = plan(st);
      SCOPED_TRACE(st.sql + "\n" + p);
      if (postgres()) {
        EXPECT_EQ(p.find("Sort"), std::string::npos);
        EXPECT_EQ(p.find("Seq Scan"), std::string::npos);
      } else {
        EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos);
      }
    }
  }
};

TEST_P(IndexScans, StepsEndsAndPrefixSearchesAreIndexRanges) {
  auto people = open("PEOPLE");
  auto att = open("ATT");
  ASSERT_TRUE(people && att);
  engine::Error err;
  struct Order {
    engine::Table* table;
    int index;
    const char* what;
  };
  // Index numbers: the primary key first, then in order of creation.
  const std::vector<Order> orders = {{people.get(), 0, "PEOPLE by key"},
                                     {people.get(), 1, "PEOPLE by folded name"},
                                     {people.get(), 2, "PEOPLE by name"},
                                     {att.get(), 0, "ATT by its two-field key"}};
  for (const Order& o : orders) {
    SCOPED_TRACE(o.what);
    ASSERT_EQ(o.table->setOrder(o.index, err), Status::Ok) << describe(err);
    Row first, middle, row;
    ASSERT_EQ(o.table->first(first, err), Status::Ok);
    std::vector<Row> some;
    ASSERT_EQ(o.table->scan(first, true, 1500, some, err), Status::Ok);
    middle = some.back();
    std::vector<std::pair<const char*, std::function<Status()>>> operations = {
        {"first", [&] { return o.table->first(row, err); }},
        {"last", [&] { return o.table->last(row, err); }},
        {"next", [&] { return o.table->next(middle, row, err); }},
        {"prior", [&] { return o.table->prior(middle, row, err); }}};
    if (o.table == people.get())
      operations.push_back({"prefix search", [&] { return o.table->seekPrefix(1, "név 2", row, err); }});
    for (const auto& [name, work] : operations) {
      SCOPED_TRACE(name);
      Recorder recorder(statementsSeen_);
      EXPECT_EQ(work(), Status::Ok) << describe(err);
      expectIndexRanges(recorder.seen);
    }
  }
}

// What a lookup list and a lookup box read: the rows around a row, a prefix
// search with the rows around the row found, and a step that brings the
// row of a lookup along (ATT's RAZON searched among PEOPLE by key).
TEST_P(IndexScans, WindowsPrefixSearchesWithNeighboursAndLookupsAreIndexRanges) {
  auto people = open("PEOPLE");
  auto att = open("ATT");
  ASSERT_TRUE(people && att);
  engine::Error err;
  ASSERT_EQ(att->setOrder(0, err), Status::Ok);
  Row first, middle, row;
  std::vector<Row> some, before, after;
  ASSERT_EQ(att->first(first, err), Status::Ok);
  ASSERT_EQ(att->scan(first, true, 1500, some, err), Status::Ok);
  middle = some.back();
  struct Operation {
    const char* what;
    int peopleOrder;
    std::function<Status()> work;
  };
  const std::vector<Operation> operations = {
      {"rows around a row of ATT", 0, [&] { return att->around(middle, 8, 8, before, after, err); }},
      {"prefix search with its neighbours, PEOPLE by key", 0,
       [&] { return people->seekPrefixAround(1, "név 2", 8, row, before, after, err); }},
      {"prefix search with its neighbours, PEOPLE by folded name", 1,
       [&] { return people->seekPrefixAround(1, "név 2", 8, row, before, after, err); }},
      {"a step of ATT with its lookup in PEOPLE", 0,
       [&] {
         if (att->setLookups({{0, people.get()}}, err) != Status::Ok) return Status::Failed;
         return att->next(middle, row, err);
       }},
  };
  for (const Operation& o : operations) {
    SCOPED_TRACE(o.what);
    ASSERT_EQ(people->setOrder(o.peopleOrder, err), Status::Ok);
    Recorder recorder(statementsSeen_);
    EXPECT_EQ(o.work(), Status::Ok) << describe(err);
    expectIndexRanges(recorder.seen);
  }
  EXPECT_EQ(!row.lookups.empty() && row.lookups[0].read, postgres()) << "the step brought the lookup's row";
}

TEST_P(IndexScans, AStepBackwardInAKeyOrderIsOneSeekAsForward) {
  for (const char* table : {"PEOPLE", "ATT"}) {
    SCOPED_TRACE(table);
    auto t = open(table);
    ASSERT_TRUE(t);
    engine::Error err;
    ASSERT_EQ(t->setOrder(0, err), Status::Ok);
    Row first, middle, row;
    ASSERT_EQ(t->first(first, err), Status::Ok);
    std::vector<Row> some;
    // Inside a run of equal first fields of ATT's key: (201, 2).
    ASSERT_EQ(t->scan(first, true, 1002, some, err), Status::Ok);
    middle = some.back();
    std::size_t forward = 0, backward = 0;
    {
      Recorder r(statementsSeen_);
      ASSERT_EQ(t->next(middle, row, err), Status::Ok);
      forward = r.seen.size();
    }
    {
      Recorder r(statementsSeen_);
      ASSERT_EQ(t->prior(middle, row, err), Status::Ok);
      backward = r.seen.size();
    }
    EXPECT_EQ(forward, 1u);
    EXPECT_EQ(backward, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, IndexScans, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
