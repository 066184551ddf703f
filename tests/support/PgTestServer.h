// The throwaway PostgreSQL server that the test command starts
// (scripts/pg-test-server), as the tests reach it: its settings from the
// EVENTS_TEST_PG_* variables, superuser statements through its local socket,
// and plain libpq connections that look at what the program stored.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MissingInCi.h"

namespace pgtest {

// The test server's settings; empty host when none is set up.
struct PgServer {
  std::string host, port, database, user, password, adminSocket;
  static PgServer fromEnvironment();
  bool available() const { return !host.empty() && !adminSocket.empty(); }
  // Runs SQL as the server's superuser through its local socket.
  bool adminExec(const std::string& sql, std::string& error) const;
  // The same; throws std::runtime_error with the statement and the server's
  // message when it fails.
  void adminExecOrThrow(const std::string& sql) const;
  // Ends every session on one database from the server's side (as a
  // restart or a cut network would) and waits until they are gone.
  bool endSessions(const std::string& database, std::string& error) const;
  // A connection as the test user to one database of the server.
  PGconn* connectAsUser(const std::string& database) const;

  // A fresh database owned by the test user (a name of uniqueName() or the
  // like); throws as adminExecOrThrow does.
  void createDatabase(const std::string& database) const;
  // Drops it, ending the sessions still on it.
  bool dropDatabase(const std::string& database, std::string& error) const;
  // The engine alias that reaches `database` as the test user (DRIVER, HOST,
  // PORT, DBNAME, USER NAME); the password is asked for when connecting.
  std::map<std::string, std::string> aliasParams(const std::string& database) const;
};

// A second throwaway server of a test's own (started with the same script on
// a free port), for tests that restart it: the shared one may be serving
// other tests at the same time. While it runs, the EVENTS_TEST_PG_* variables
// name it; the shared server's values come back when it stops.
class OwnServer {
 public:
  OwnServer();  // starts it; running() tells whether that worked
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  bool running() const { return running_; }
  const std::string& error() const { return error_; }
  // Stops the server (fast shutdown: every session is ended) and starts it again.
  bool restart();
  // Stops it for good (fast shutdown), as a failed primary would.
  bool halt();
  // Stops it at once, as a crash would (every server process killed, the
  // sessions ended mid-statement), and starts a halted or crashed one again.
  bool crash();
  bool resume();
  // Starts a standby streaming from this server, on a free port; false with
  // error() when it does not start.
  bool startStandby();
  // The standby's port (0 without one), and its promotion to a primary.
  int standbyPort() const { return standbyPort_; }
  bool promoteStandby();

 private:
  bool script(const std::string& command, const std::string& settings, std::string* output,
              const std::string& stateFile = "");

  std::string stateFile_, standbyStateFile_, error_;
  int standbyPort_ = 0;
  std::vector<std::pair<std::string, std::string>> savedEnvironment_;
  bool running_ = false;
};

// pgbouncer in front of the test server, in one pool mode ("session",
// "transaction"), on a free port, for the test user; it ends with the object.
class Bouncer {
 public:
  explicit Bouncer(const std::string& mode);
  ~Bouncer();
  Bouncer(const Bouncer&) = delete;
  Bouncer& operator=(const Bouncer&) = delete;
  bool running() const { return port_ != 0; }
  const std::string& error() const { return error_; }
  // The alias parameters of `server` for `database`, through this pgbouncer.
  std::map<std::string, std::string> aliasParams(const PgServer& server, const std::string& database) const;

 private:
  std::string mode_, error_;
  int port_ = 0;
};

// The version of the pgbouncer the tests start ("1.18.0"), "" when none is found.
std::string pgbouncerVersion();
// Whether that pgbouncer can keep each client's prepared statements in
// transaction mode (max_prepared_statements, from 1.21 on).
bool pgbouncerKeepsPreparedStatements(const std::string& version);

// In CI (CI=true) a missing server fails the PostgreSQL cases; elsewhere
// they skip. Use as: if (!server.available()) { PG_TEST_SERVER_MISSING(); }
#define PG_TEST_SERVER_MISSING() \
  SKIP_OR_FAIL_IN_CI("no PostgreSQL test server (EVENTS_TEST_PG_* not set; scripts/test starts one)")

// A libpq connection from keyword/value pairs.
PGconn* pgConnect(const std::vector<std::pair<std::string, std::string>>& params);
// Runs one statement; false with the server's message when it failed.
bool pgExec(PGconn* conn, const std::string& sql, std::string& error);
// A name no other test process uses at the same time.
std::string uniqueName(const char* prefix);

}  // namespace pgtest
