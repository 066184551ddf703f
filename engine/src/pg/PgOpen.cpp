#include "pg/PgOpen.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "pg/PgCore.h"
#include "pg/PgWait.h"

namespace engine::pg {

namespace {

constexpr int kDefaultTimeoutSeconds = 10;

// Data segments this TCP socket has sent; -1 for other sockets.
long sentSegments(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  return static_cast<long>(info.tcpi_data_segs_out);
}

// Environment variables through which libpq would supply a user name or a
// password that nobody typed (directly, from a password file or from a
// service file).
constexpr const char* kLoginEnvironment[] = {"PGUSER", "PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGSERVICEFILE"};

// Hides those variables from libpq while it reads its parameters (all of
// which it does inside PQconnectStartParams), and puts them back afterwards.
class LoginEnvironmentHidden {
 public:
  explicit LoginEnvironmentHidden(bool hide) {
    if (!hide) return;
    for (const char* name : kLoginEnvironment) {
      if (const char* value = getenv(name)) {
        saved_.push_back({name, value});
        unsetenv(name);
      }
    }
  }
  ~LoginEnvironmentHidden() {
    for (auto& [name, value] : saved_) {
      setenv(name, value.c_str(), 1);
      std::fill(value.begin(), value.end(), '\0');
    }
  }
  LoginEnvironmentHidden(const LoginEnvironmentHidden&) = delete;
  LoginEnvironmentHidden& operator=(const LoginEnvironmentHidden&) = delete;

 private:
  std::vector<std::pair<const char*, std::string>> saved_;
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

}  // namespace

void ConnectParams::add(const std::string& keyword, const std::string& value) {
  keywords_.push_back(keyword);
  values_.push_back(value);
}

std::string ConnectParams::get(const std::string& keyword, const std::string& fallback) const {
  for (std::size_t i = 0; i < keywords_.size(); ++i)
    if (keywords_[i] == keyword) return values_[i];
  return fallback;
}

void ConnectParams::wipe() {
  for (auto& v : values_) std::fill(v.begin(), v.end(), '\0');
}

std::vector<const char*> ConnectParams::pointers(const std::vector<std::string>& from) {
  std::vector<const char*> out;
  for (const auto& s : from) out.push_back(s.c_str());
  out.push_back(nullptr);
  return out;
}

SessionOpener::SessionOpener(ConnectParams params, bool login, std::string alias, std::string where,
                             std::function<WaitAnswer()> activity, std::shared_ptr<RoundTripCounter> roundTrips)
    : params_(std::move(params)),
      login_(login),
      timeoutSeconds_(kDefaultTimeoutSeconds),
      alias_(std::move(alias)),
      where_(std::move(where)),
      activity_(std::move(activity)),
      roundTrips_(std::move(roundTrips)) {
  try {
    timeoutSeconds_ = std::stoi(params_.get("connect_timeout", std::to_string(timeoutSeconds_)));
  } catch (...) {
  }
}

SessionOpener::~SessionOpener() { params_.wipe(); }

PGconn* SessionOpener::open(Error& err) const {
  bool timedOut = false, givenUp = false;
  PGconn* conn = connectWaiting(timedOut, givenUp);
  if (givenUp) {
    err.set(code::kConnectFailed, "The wait for the database server was cancelled.");
    err.texts.push_back("Alias: " + alias_);
    PQfinish(conn);
    return nullptr;
  }
  if (timedOut) {
    err.set(code::kConnectFailed,
            "The database server did not answer within " + std::to_string(timeoutSeconds_) + " seconds.");
    err.texts.push_back("Alias: " + alias_);
    PQfinish(conn);
    return nullptr;
  }
  if (conn && PQstatus(conn) == CONNECTION_OK) {
    // The server's notices (a session's end among them) are not the
    // terminal's business; what matters reaches the user with the error.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
  }
  const bool refusedLogin = conn && (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn));
  err.set(refusedLogin ? code::kLoginFailed : code::kConnectFailed,
          conn ? serverMessage(PQerrorMessage(conn)) : "Out of memory.");
  if (err.texts[0].empty()) err.texts[0] = "The database server could not be reached.";
  err.texts.push_back("Alias: " + alias_);
  if (!where_.empty()) err.texts.push_back("Server: " + where_);
  PQfinish(conn);
  return nullptr;
}

// Connects without blocking, calling the activity hook while it waits.
// libpq leaves the time limit of a non-blocking connect to its caller.
PGconn* SessionOpener::connectWaiting(bool& timedOut, bool& givenUp) const {
  const int limit = std::max(timeoutSeconds_, 2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
  const auto keywords = params_.keywords();
  const auto values = params_.values();
  PGconn* conn = nullptr;
  {
    LoginEnvironmentHidden hidden(login_);
    conn = PQconnectStartParams(keywords.data(), values.data(), 0);
  }
  if (!conn) return nullptr;
  if (activity_) activity_();
  // A round trip of the start-up exchange (TLS and protocol negotiation,
  // authentication) is a server reply to data sent since the last one.
  long answered = 0;
  int answeredSocket = -1;
  for (PostgresPollingStatusType st = PGRES_POLLING_WRITING;;) {
    if (PQstatus(conn) == CONNECTION_BAD || st == PGRES_POLLING_FAILED || st == PGRES_POLLING_OK) break;
    pollfd p{PQsocket(conn), static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (p.fd < 0) break;
    if (poll(&p, 1, kActivityTickMs) != 0) {
      if (st == PGRES_POLLING_READING) {
        const long sent = sentSegments(p.fd);
        if (p.fd != answeredSocket || sent < 0 || sent != answered) ++*roundTrips_;
        answered = sent;
        answeredSocket = p.fd;
      }
      st = PQconnectPoll(conn);
    }
    if (activity_ && activity_() == WaitAnswer::GiveUp) {
      givenUp = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      break;
    }
  }
  return conn;
}

}  // namespace engine::pg
