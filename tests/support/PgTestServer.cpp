/*
 * Reaches PostgreSQL test servers through libpq connections and through shell runs of
 * scripts/pg-test-server. Settings travel in the EVENTS_TEST_PG_* variables, which
 * fromEnvironment() reads afresh on each call. An OwnServer therefore redirects later callers by
 * overwriting them, and its destructor puts the earlier values back. Ports for an own server, a
 * standby and a pgbouncer come from freePort(), and a stored port of 0 means that there is no such
 * process to stop.
 */
#include "PgTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pgtest {

namespace {
// Unset and empty both give "", which is why ~OwnServer unsets a variable whose saved value is
// empty.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

PgServer PgServer::fromEnvironment() {
  // The order must match the member order of PgServer, since this is aggregate initialization.
  return {env("EVENTS_TEST_PG_HOST"), env("EVENTS_TEST_PG_PORT"),     env("EVENTS_TEST_PG_DBNAME"),
          env("EVENTS_TEST_PG_USER"), env("EVENTS_TEST_PG_PASSWORD"), env("EVENTS_TEST_PG_ADMIN_SOCKET")};
}

bool PgServer::adminExec(const std::string& sql, std::string& error) const {
  // Given a directory as host, libpq looks there for a Unix socket whose file name contains the
  // port, so the port matters here too.
  PGconn* conn = pgConnect({{"host", adminSocket}, {"port", port}, {"user", "postgres"}, {"dbname", "postgres"}});
  const bool ok = pgExec(conn, sql, error);
  // Needed after a failed connection as well: libpq still hands out an object that holds the
  // error.
  PQfinish(conn);
  return ok;
}

void PgServer::adminExecOrThrow(const std::string& sql) const {
  std::string error;
  if (!adminExec(sql, error)) throw std::runtime_error(sql + ": " + error);
}

bool PgServer::endSessions(const std::string& databaseName, std::string& error) const {
  PGconn* conn = pgConnect({{"host", adminSocket}, {"port", port}, {"user", "postgres"}, {"dbname", "postgres"}});
  const char* values[] = {databaseName.c_str()};
  // Each call waits up to 10000 ms for its session to end. With no session on the database there
  // are no rows, which still counts as success.
  PGresult* r = PQexecParams(conn, "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = $1",
                             1, nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) error = PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(conn);
  return ok;
}

PGconn* PgServer::connectAsUser(const std::string& databaseName) const {
  return pgConnect({{"host", host}, {"port", port}, {"user", user}, {"password", password}, {"dbname", databaseName}});
}

void PgServer::createDatabase(const std::string& databaseName) const {
  // The database name is unquoted, so it should be a plain lower-case identifier: PostgreSQL would
  // fold Abc to abc here, while connectAsUser() passes the name as spelled.
  adminExecOrThrow("CREATE DATABASE " + databaseName + " OWNER \"" + user + "\"");
}

bool PgServer::dropDatabase(const std::string& databaseName, std::string& error) const {
  // A database that does not exist counts as success.
  return adminExec("DROP DATABASE IF EXISTS " + databaseName + " WITH (FORCE)", error);
}

std::map<std::string, std::string> PgServer::aliasParams(const std::string& databaseName) const {
  return {{"DRIVER", "POSTGRESQL"}, {"HOST", host}, {"PORT", port}, {"DBNAME", databaseName}, {"USER NAME", user}};
}

namespace {
// Must list each variable that fromEnvironment() reads, because OwnServer saves and restores just
// these.
const char* const kServerVariables[] = {"EVENTS_TEST_PG_HOST",     "EVENTS_TEST_PG_PORT",
                                        "EVENTS_TEST_PG_DBNAME",   "EVENTS_TEST_PG_USER",
                                        "EVENTS_TEST_PG_PASSWORD", "EVENTS_TEST_PG_ADMIN_SOCKET"};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the kernel to pick an unused one; getsockname() then tells which.
  // A failure on the way returns 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}
}  // namespace

OwnServer::OwnServer() {
  // Comes before the early returns, so that the destructor has the old values however far the
  // start got.
  for (const char* name : kServerVariables) savedEnvironment_.emplace_back(name, env(name));
  std::string folder = (std::filesystem::temp_directory_path() / "events-pg-own-XXXXXX").string();
  // mkdtemp() replaces the X characters in place, so afterwards `folder` holds the real name.
  if (!mkdtemp(folder.data())) {
    error_ = "mkdtemp failed";
    return;
  }
  // From here on the destructor runs "stop" and removes the folder, even when the start below
  // fails.
  stateFile_ = folder + "/state";
  const int port = freePort();
  std::string output;
  if (port == 0 || !script("start", "EVENTS_TEST_PG_PORT=" + std::to_string(port), &output)) return;
  // The script prints "export NAME=value NAME=value" lines.
  std::istringstream lines(output);
  // Words are split at whitespace and then at the first '=': "export A=1 B=x=y" skips "export",
  // sets A to "1" and B to "x=y". A value cannot contain spaces.
  for (std::string word; lines >> word;) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) setenv(word.substr(0, eq).c_str(), word.substr(eq + 1).c_str(), 1);
  }
  // The port comparison matters when the script printed no settings: the variables could then
  // still name the shared server, which would look available.
  running_ = PgServer::fromEnvironment().available() && env("EVENTS_TEST_PG_PORT") == std::to_string(port);
  if (!running_) error_ = "the server did not start: " + output;
}

OwnServer::~OwnServer() {
  // Has to precede the removal of the folder, which holds the standby's state file too.
  if (standbyPort_ != 0) script("stop", "", nullptr, standbyStateFile_);
  if (!stateFile_.empty()) {
    script("stop", "", nullptr);
    // With an error code remove_all() reports failures there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(stateFile_).parent_path(), ignored);
  }
  for (const auto& [name, value] : savedEnvironment_) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
}

bool OwnServer::restart() { return script("restart", "", nullptr); }

bool OwnServer::halt() { return script("halt", "", nullptr); }

bool OwnServer::crash() { return script("crash", "", nullptr); }

bool OwnServer::resume() { return script("resume", "", nullptr); }

bool OwnServer::startStandby() {
  const int port = freePort();
  standbyStateFile_ = stateFile_ + ".standby";
  if (port == 0 || !script("standby",
                           "EVENTS_TEST_PG_PORT=" + std::to_string(port) + " EVENTS_TEST_PG_STANDBY_STATE='" +
                               standbyStateFile_ + "'",
                           nullptr))
    return false;
  // Set only after success, so the destructor does not try to stop a standby that never started.
  standbyPort_ = port;
  return true;
}

// Call after startStandby(): while standbyStateFile_ is empty, script() falls back to the main
// server's state file.
bool OwnServer::promoteStandby() { return script("promote", "", nullptr, standbyStateFile_); }

// Runs scripts/pg-test-server with this server's state file and `settings`
// ("NAME=value", test-made, no quoting needed) in its environment.
bool OwnServer::script(const std::string& command, const std::string& settings, std::string* output,
                       const std::string& stateFile) {
  const std::string state = stateFile.empty() ? stateFile_ : stateFile;
  // The settings become shell assignments in front of the command, so they reach the script
  // without changing this process's environment. The paths stand in single quotes and must not
  // contain one.
  const std::string line =
      settings + " EVENTS_TEST_PG_STATE='" + state + "' '" + EVENTS_PG_TEST_SERVER_SCRIPT + "' " + command + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // The output was read to its end first, so the script is not cut off while writing. The status
  // is 0 only for a normal exit with code 0.
  const int status = pclose(pipe);
  if (output) *output = text;
  if (status != 0) error_ = "scripts/pg-test-server " + command + " failed: " + text;
  return status == 0;
}

namespace {
// Runs scripts/pg-test-server with `arguments` on the shared test server;
// its output, false when it failed.
bool testServerScript(const std::string& arguments, std::string& output) {
  // No state file is named here, unlike in OwnServer::script(); the script sees just this
  // process's environment. Output is appended to what the caller passed.
  FILE* pipe = popen(("'" + std::string(EVENTS_PG_TEST_SERVER_SCRIPT) + "' " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  return pclose(pipe) == 0;
}
}  // namespace

Bouncer::Bouncer(const std::string& mode) : mode_(mode) {
  const int port = freePort();
  std::string output;
  // port_ is stored only on success; running() and the destructor's stop command both depend on
  // that.
  if (port != 0 && testServerScript("pgbouncer " + mode + " " + std::to_string(port), output)) port_ = port;
  else error_ = "pgbouncer did not start: " + output;
}

Bouncer::~Bouncer() {
  std::string ignored;
  if (port_ != 0) testServerScript("pgbouncer-stop " + mode_ + " " + std::to_string(port_), ignored);
}

std::string pgbouncerVersion() {
  std::string output;
  if (!testServerScript("pgbouncer-version", output)) return "";
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

bool pgbouncerKeepsPreparedStatements(const std::string& version) {
  int major = 0, minor = 0;
  // "1.18.0" reads as 1 and 18 and gives false, "1.21.0" and "2.0" give true; an empty version
  // yields no two numbers and gives false.
  if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) return false;
  return major > 1 || (major == 1 && minor >= 21);
}

std::map<std::string, std::string> Bouncer::aliasParams(const PgServer& server, const std::string& database) const {
  std::map<std::string, std::string> params = server.aliasParams(database);
  // Only the port changes, so pgbouncer is reached under the server's own host name.
  params["PORT"] = std::to_string(port_);
  return params;
}

PGconn* pgConnect(const std::vector<std::pair<std::string, std::string>>& params) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : params) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  // libpq finds the end of both arrays by a null entry. The pointers borrow from `params`, which
  // outlives the call; the caller must PQfinish() the result.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PQconnectdbParams(keys.data(), values.data(), 0);
}

bool pgExec(PGconn* conn, const std::string& sql, std::string& error) {
  // Lets callers pass on the result of pgConnect() unchecked and still get the connection's
  // message.
  if (PQstatus(conn) != CONNECTION_OK) {
    error = PQerrorMessage(conn);
    return false;
  }
  PGresult* r = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) error = PQresultErrorMessage(r);
  PQclear(r);
  return ok;
}

std::string uniqueName(const char* prefix) {
  // The process id separates test processes, the counter the calls within one. Prefix "t_" in
  // process 4711 gives "t_4711_1_" and a number below 100000 on the first call.
  static std::atomic<int> counter{0};
  std::random_device rd;
  return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
         std::to_string(rd() % 100000);
}

}  // namespace pgtest
