#include "pg/PgDriver.h"

#include <poll.h>

#include <chrono>
#include <set>
#include <vector>

#include "common/CoreRegistry.h"
#include "config/Config.h"
#include "pg/PgConnection.h"
#include "pg/PgCore.h"

namespace engine::pg {

namespace {

constexpr int kActivityTickMs = 25;
constexpr int kDefaultTimeoutSeconds = 10;

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The libpq connection keywords an alias may set directly (SSLMODE,
// SSLROOTCERT, CONNECT_TIMEOUT, ...). The password is never among them.
std::set<std::string> passThroughKeywords() {
  std::set<std::string> out;
  PQconninfoOption* options = PQconndefaults();
  for (PQconninfoOption* o = options; o && o->keyword; ++o) out.insert(o->keyword);
  PQconninfoFree(options);
  for (const char* k : {"password", "user", "dbname", "options", "client_encoding", "replication"})
    out.erase(k);
  return out;
}

// The connection parameters as keyword/value arrays: nothing is spliced into
// a connection string, so no value can add a parameter of its own.
class ConnectParams {
 public:
  void add(const std::string& keyword, const std::string& value) {
    keywords_.push_back(keyword);
    values_.push_back(value);
  }
  // The value given for a keyword, or `fallback`.
  std::string get(const std::string& keyword, const std::string& fallback) const {
    for (std::size_t i = 0; i < keywords_.size(); ++i)
      if (keywords_[i] == keyword) return values_[i];
    return fallback;
  }
  // Null-terminated arrays for PQconnectStartParams; valid while this lives.
  std::vector<const char*> keywords() const { return pointers(keywords_); }
  std::vector<const char*> values() const { return pointers(values_); }
  void wipe() {
    for (auto& v : values_) std::fill(v.begin(), v.end(), '\0');
  }

 private:
  static std::vector<const char*> pointers(const std::vector<std::string>& from) {
    std::vector<const char*> out;
    for (const auto& s : from) out.push_back(s.c_str());
    out.push_back(nullptr);
    return out;
  }
  std::vector<std::string> keywords_, values_;
};

// "connection to server at ... failed: FATAL:  password authentication failed
// for user "x"" -> the server's own sentence.
std::string serverMessage(const char* libpqMessage) {
  std::string m = libpqMessage ? libpqMessage : "";
  for (const char* marker : {"FATAL:  ", "ERROR:  "})
    if (auto at = m.rfind(marker); at != std::string::npos) m = m.substr(at + std::string(marker).size());
  if (auto at = m.rfind("failed: "); at != std::string::npos && m.find("FATAL") == std::string::npos)
    m = m.substr(at + 8);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ' || m.back() == '\r')) m.pop_back();
  if (auto nl = m.find('\n'); nl != std::string::npos) m = m.substr(0, nl);
  return m;
}

class PgDriver final : public Driver {
 public:
  Status connect(const ConnectRequest& request, std::unique_ptr<Connection>& out, Error& err) override {
    const auto& params = request.params;
    if (params.count("PASSWORD")) {
      err.set(code::kConfigInvalid, "Alias '" + request.alias +
                                        "' holds a PASSWORD; passwords are not kept in the "
                                        "configuration, they are asked for at login.");
      return Status::Failed;
    }
    ConnectParams cp;
    const std::set<std::string> passThrough = passThroughKeywords();
    for (const auto& [key, value] : params) {
      const std::string keyword = lowerAscii(key);
      if (passThrough.count(keyword)) cp.add(keyword, value);
    }
    if (auto it = params.find("DBNAME"); it != params.end()) cp.add("dbname", it->second);
    const std::string database = params.count("DBNAME") ? params.at("DBNAME") : "";
    std::string user;
    if (auto it = params.find("USER NAME"); it != params.end()) user = it->second;
    if (request.credentials && !request.credentials->userName.empty()) user = request.credentials->userName;
    if (!user.empty()) cp.add("user", user);
    if (request.credentials && !request.credentials->password.empty())
      cp.add("password", request.credentials->password);
    cp.add("fallback_application_name", "events");
    cp.add("client_encoding", "UTF8");
    // Text forms the engine reads (ISO dates, exact floats); no parallel
    // plans, so a UNION ALL returns its branches in order; prepared keyset
    // statements planned once, not at every step.
    cp.add("options", "-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=1 "
                      "-c max_parallel_workers_per_gather=0 -c plan_cache_mode=force_generic_plan");

    int timeout = kDefaultTimeoutSeconds;
    try {
      timeout = std::stoi(cp.get("connect_timeout", std::to_string(timeout)));
    } catch (...) {
    }
    bool timedOut = false;
    PGconn* conn = connectWaiting(cp, std::max(timeout, 2), request.activity, timedOut);
    cp.wipe();
    if (timedOut) {
      err.set(code::kConnectFailed, "The database server did not answer within " + std::to_string(timeout) + " seconds.");
      err.texts.push_back("Alias: " + request.alias);
      PQfinish(conn);
      return Status::Failed;
    }
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
      const bool login = conn && (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn));
      const std::string where = describeServer(params);
      err.set(login ? code::kLoginFailed : code::kConnectFailed,
              conn ? serverMessage(PQerrorMessage(conn)) : "Out of memory.");
      if (err.texts[0].empty()) err.texts[0] = "The database server could not be reached.";
      err.texts.push_back("Alias: " + request.alias);
      if (!where.empty()) err.texts.push_back("Server: " + where);
      PQfinish(conn);
      return Status::Failed;
    }
    auto core = std::make_shared<Core>(conn, request.alias, request.activity);
    ensureHelpers(*core);
    cores_.add(core);
    out = std::make_unique<PgConnection>(std::move(core), database);
    return Status::Ok;
  }

  void shutdown() override { cores_.closeAll(); }

 private:
  static std::string describeServer(const std::map<std::string, std::string>& params) {
    std::string host = params.count("HOST") ? params.at("HOST") : "";
    if (params.count("PORT")) host += ":" + params.at("PORT");
    if (params.count("DBNAME")) host += (host.empty() ? "" : ", ") + std::string("database ") + params.at("DBNAME");
    return host;
  }

  // Connects without blocking, calling the activity hook while it waits.
  // libpq leaves the time limit of a non-blocking connect to its caller.
  static PGconn* connectWaiting(const ConnectParams& cp, int timeoutSeconds,
                                const std::function<void()>& activity, bool& timedOut) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    const auto keywords = cp.keywords();
    const auto values = cp.values();
    PGconn* conn = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!conn) return nullptr;
    if (activity) activity();
    for (PostgresPollingStatusType st = PGRES_POLLING_WRITING;;) {
      if (PQstatus(conn) == CONNECTION_BAD || st == PGRES_POLLING_FAILED || st == PGRES_POLLING_OK) break;
      pollfd p{PQsocket(conn), static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
      if (p.fd < 0) break;
      if (poll(&p, 1, kActivityTickMs) != 0) st = PQconnectPoll(conn);
      if (activity) activity();
      if (std::chrono::steady_clock::now() > deadline) {
        timedOut = true;
        break;
      }
    }
    return conn;
  }

  common::CoreRegistry<Core> cores_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<PgDriver>(); }

}  // namespace engine::pg
