// events-admin import measured: records per second of a CSV import into the
// demo schema's participant table (primary key and case-insensitive name
// index) and attendance table (two-field primary key), through the same code
// as the command, on SQLite and on PostgreSQL (the EVENTS_TEST_PG_* server
// of scripts/pg-test-server; skipped when it is not set).
//
//   eval "$(scripts/pg-test-server start)"; <build>/bin/import_bench [RECORDS]; scripts/pg-test-server stop
#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "PgTestServer.h"
#include "TempAlias.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "admin/Schema.h"
#include "admin/TableCsv.h"
#include "engine/linked.h"

namespace {

// An unset variable reads as an empty string, since std::string must not be built from a null
// pointer.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Participants with Hungarian names (about 340 per name at a million, as
// the scale benchmark's data) and attendance rows, as export writes them.
void writeCsvFiles(const std::string& dir, int records) {
  const char* family[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Kiss", "Varga", "Molnár", "Németh", "Farkas"};
  const char* given[] = {"Anna", "Béla", "Cecília", "Dénes", "Éva", "Ferenc", "Gábor", "Ildikó", "János", "Őrs"};
  // Both streams are flushed and closed on return, before the import opens the files.
  std::ofstream people(dir + "/people.csv", std::ios::binary), visits(dir + "/visits.csv", std::ios::binary);
  people << "RAZON,NEV,SZUL,ELOADO\r\n";
  visits << "RAZON,EAZON\r\n";
  for (int i = 1; i <= records; ++i) {
    char born[16];
    // Days stop at 28, so the date is valid in every month; years run from 1940 to 1999. Record
    // 100 gets 1980-05-17.
    std::snprintf(born, sizeof born, "%04d-%02d-%02d", 1940 + i % 60, 1 + i % 12, 1 + i % 28);
    // Record 1234 is named "Horváth Dénes 12": family 1234 % 10 = 4, given name 123 % 10 = 3,
    // number 12 % 300 = 12. The names start over after 30,000 records.
    people << i << ',' << family[i % 10] << ' ' << given[(i / 10) % 10] << ' ' << (i / 100) % 300 << ',' << born << ','
           << (i % 7 == 0 ? "I" : "") << "\r\n";
    // Each participant gets two rows with different second fields: records 1 to 4 give 1,2 then
    // 1,1 then 2,2 then 2,1. No pair repeats, which the two-field primary key requires.
    visits << (i + 1) / 2 << ',' << 1 + i % 2 << "\r\n";
  }
}

// A database to measure; login is passed on only when pg is set, otherwise the connection gets a
// null pointer.
struct Database {
  std::string alias;
  engine::Credentials login;
  bool pg = false;
};

double importSeconds(engine::Engine& engine, const Database& db, const std::string& table, const std::string& csvPath,
                     std::int64_t& records) {
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  admin::check(engine::connectCreating(engine, db.alias, db.pg ? &db.login : nullptr, conn, err), err);
  std::unique_ptr<engine::Table> t;
  admin::check(conn->openTable(table, true, {}, t, err), err);
  std::ifstream in(csvPath, std::ios::binary);
  // The clock starts after connecting, opening the table and opening the file, so the time covers
  // importCsv alone. It is a steady clock, which changes to the system time do not disturb.
  const auto start = std::chrono::steady_clock::now();
  records = admin::importCsv(*conn, *t, in);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Creates the schema over a connection of its own, closed at the end of the inner block, then
// imports both files, each over a new connection.
void measure(engine::Engine& engine, const Database& db, const std::string& name, const std::string& dir) {
  {
    std::unique_ptr<engine::Connection> conn;
    engine::Error err;
    admin::check(engine::connectCreating(engine, db.alias, db.pg ? &db.login : nullptr, conn, err), err);
    admin::applySchema(*conn, admin::parseSchema(admin::demoSchemaText()));
  }
  for (const auto& [table, file] : {std::pair{"TRESZTVEVO", "people.csv"}, std::pair{"THALLGAT", "visits.csv"}}) {
    std::int64_t records = 0;
    const double seconds = importSeconds(engine, db, table, dir + "/" + file, records);
    std::printf("%-10s %-10s %9lld records %7.2f s %9.0f records/s\n", name.c_str(), table,
                static_cast<long long>(records), seconds, static_cast<double>(records) / seconds);
    // Shows each result at once even when the output goes to a pipe, as a large import can take
    // long.
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const testsupport::ScopedAlias folder("import-bench");
  const std::string& dir = folder.folder();
  // The process id keeps runs that share a server from using the same database name.
  const std::string pgDatabase = "events_import_bench_" + std::to_string(getpid());
  const bool pg = !env("EVENTS_TEST_PG_HOST").empty();
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  int rc = 0;
  try {
    writeCsvFiles(dir, records);
    folder.addAlias("LITE", {{"DRIVER", "SQLITE"}, {"PATH", "bench.db"}});
    if (pg) {
      server.createDatabase(pgDatabase);
      folder.addAlias("PG", server.aliasParams(pgDatabase));
    }
    engine::Error err;
    // The engine is local to the try block, so it is gone before the database is dropped below, on
    // failure too. PostgreSQL refuses to drop a database that still has connections.
    std::unique_ptr<engine::Engine> engine = engine::startEngine(folder.options(), err);
    if (!engine) throw admin::EngineFailure(err);
    measure(*engine, {"LITE", {}, false}, "SQLite", dir);
    if (pg)
      measure(*engine, {"PG", {env("EVENTS_TEST_PG_USER"), env("EVENTS_TEST_PG_PASSWORD")}, true}, "PostgreSQL", dir);
    else std::printf("PostgreSQL skipped: EVENTS_TEST_PG_* not set\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import_bench: %s\n", e.what());
    rc = 1;
  }
  std::string error;
  // Runs after a failed measurement as well; an error here is printed but leaves the exit code as
  // it was.
  if (pg && !server.dropDatabase(pgDatabase, error)) std::fprintf(stderr, "import_bench: %s\n", error.c_str());
  return rc;
}
