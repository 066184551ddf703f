#include "pg/PgDriver.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/CoreRegistry.h"
#include "pg/PgConnection.h"
#include "pg/PgCore.h"
#include "pg/PgLockHolder.h"
#include "pg/PgOpen.h"

namespace engine::pg {

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The libpq connection keywords an alias may set directly (SSLMODE,
// SSLROOTCERT, CONNECT_TIMEOUT, ...). The password is never among them, nor
// a place libpq would read one from.
std::set<std::string> passThroughKeywords() {
  std::set<std::string> out;
  PQconninfoOption* options = PQconndefaults();
  for (PQconninfoOption* o = options; o && o->keyword; ++o) out.insert(o->keyword);
  PQconninfoFree(options);
  for (const char* k :
       {"password", "passfile", "service", "user", "dbname", "options", "client_encoding", "replication"})
    out.erase(k);
  return out;
}

bool libpqKnowsKeyword(const char* keyword) {
  static const std::set<std::string> known = passThroughKeywords();
  return known.count(keyword) > 0;
}

// libpq's network settings unless the alias gives its own: the first probe
// after 4 s without traffic, then every 2 s, the connection given up after 2
// unanswered probes or 8 s of unacknowledged data.
constexpr std::pair<const char*, const char*> kNetworkDefaults[] = {
    {"keepalives", "1"},
    {"keepalives_idle", "4"},
    {"keepalives_interval", "2"},
    {"keepalives_count", "2"},
};

// The engine's own limit on a silent server follows the alias's TCP user
// timeout when it sets a longer one (a slow link that needs more time).
int silenceLimit(const std::string& tcpUserTimeout, int limitMs) {
  try {
    return std::max(limitMs, std::stoi(tcpUserTimeout));
  } catch (...) {
    return limitMs;
  }
}

// A path that can never name a file (/dev/null is no folder): with it libpq
// reads no password file, so an empty password stays empty.
constexpr const char* kNoPasswordFile = "/dev/null/none";

}  // namespace

std::vector<std::pair<std::string, std::string>> serverKeywords(const std::map<std::string, std::string>& params) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::set<std::string> passThrough = passThroughKeywords();
  for (const auto& [key, value] : params) {
    const std::string keyword = lowerAscii(key);
    if (passThrough.count(keyword)) out.emplace_back(keyword, value);
  }
  if (auto it = params.find("DBNAME"); it != params.end()) out.emplace_back("dbname", it->second);
  return out;
}

std::vector<std::pair<std::string, std::string>> connectionKeywords(const std::map<std::string, std::string>& params,
                                                                    const std::string& userName) {
  std::vector<std::pair<std::string, std::string>> out = serverKeywords(params);
  std::string user = userName;
  if (auto it = params.find("USER NAME"); it != params.end() && user.empty()) user = it->second;
  if (!user.empty()) out.emplace_back("user", user);
  return out;
}

namespace {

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
    for (const auto& [keyword, value] : serverKeywords(params)) cp.add(keyword, value);
    const std::string database = params.count("DBNAME") ? params.at("DBNAME") : "";
    const bool login = request.credentials != nullptr;
    if (login) {
      // The login is exactly what was typed; libpq adds no name or password of its own.
      if (request.credentials->userName.empty()) {
        err.set(code::kLoginFailed, "A user name is needed to log in to the database server.");
        err.texts.push_back("Alias: " + request.alias);
        return Status::Failed;
      }
      cp.add("user", request.credentials->userName);
      cp.add("password", request.credentials->password);
      cp.add("passfile", kNoPasswordFile);
      // A server (or one posing as it) that asks for the password in clear
      // text or as MD5 gets nothing, unless the alias says otherwise. libpq
      // knows the keyword from version 16 on; older ones rely on the TLS
      // certificate check (SSLMODE=verify-full) to keep the password safe.
      if (cp.get("require_auth", "").empty() && libpqKnowsKeyword("require_auth"))
        cp.add("require_auth", "scram-sha-256");
    } else if (auto it = params.find("USER NAME"); it != params.end()) {
      cp.add("user", it->second);
    }
    // A link that drops without a word is noticed within seconds: keepalive
    // probes while a request waits, and a limit on data left unacknowledged.
    // An alias may set each with its own libpq key.
    const EngineOptions& options = *request.options;
    const int limitMs = static_cast<int>(options.serverSilenceLimit.count());
    for (const auto& [keyword, value] : kNetworkDefaults)
      if (cp.get(keyword, "").empty()) cp.add(keyword, value);
    if (cp.get("tcp_user_timeout", "").empty()) cp.add("tcp_user_timeout", std::to_string(limitMs));
    // Other users see where a session comes from (who holds a record lock).
    cp.add("fallback_application_name", applicationName());
    cp.add("client_encoding", "UTF8");
    // The session's own settings go with its first request (see PgCore.cpp),
    // not in the start-up packet's options, which a pooler refuses.

    const int silenceLimitMs = silenceLimit(cp.get("tcp_user_timeout", ""), limitMs);
    auto opener = std::make_unique<SessionOpener>(std::move(cp), login, request.alias, describeServer(params),
                                                  request.activity, options.roundTrips);
    PGconn* conn = opener->open(err);
    if (!conn) return Status::Failed;
    auto core = std::make_shared<Core>(conn, std::move(opener), request.alias, request.activity, silenceLimitMs,
                                       options.roundTrips, options.statementObserver);
    // The admin command makes the helpers up front; the program's
    // connections check for them when they first read a table.
    if (request.create) ensureHelpers(*core);
    cores_.add(core);
    out = std::make_unique<PgConnection>(std::move(core), database);
    return Status::Ok;
  }

  void shutdown() override { cores_.closeAll(); }

  std::vector<std::pair<std::string, std::string>> clientKeywords(
      const std::map<std::string, std::string>& params) const override {
    return connectionKeywords(params, "");
  }

 private:
  static std::string describeServer(const std::map<std::string, std::string>& params) {
    std::string host = params.count("HOST") ? params.at("HOST") : "";
    if (params.count("PORT")) host += ":" + params.at("PORT");
    if (params.count("DBNAME")) host += (host.empty() ? "" : ", ") + std::string("database ") + params.at("DBNAME");
    return host;
  }

  common::CoreRegistry<Core> cores_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<PgDriver>(); }

}  // namespace engine::pg
