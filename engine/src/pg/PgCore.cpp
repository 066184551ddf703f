#include "pg/PgCore.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/hex.h"

namespace engine::pg {

namespace {
// Distinct query shapes are few (orders x filters x null patterns); the cap
// only guards against a caller that keeps changing filters.
constexpr std::size_t kMaxPreparedStatements = 256;

class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return r_; }

 private:
  PGresult* r_;
};

// bytea in the server's hex output form "\x0a1b...".
Blob decodeBytea(const std::string& text) {
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return Blob{};
  auto bytes = engine::text::bytesFromHex(std::string_view(text).substr(2));
  return bytes ? Blob{std::move(*bytes)} : Blob{};
}

// The local port of a TCP socket; 0 for any other.
int localPort(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

std::string nullToEmpty(const char* text) { return text ? text : ""; }

// Set in each new session with its first request, in the same round trip:
// text forms the engine reads (ISO dates, exact floats); no parallel plans,
// so a UNION ALL returns its branches in order; prepared keyset statements
// planned once, not at every step. The server probes the program's side as
// well, so that a session whose program went away without a word (and the
// record locks it held) ends within about half a minute, not after the
// system's two hours. Sent as a statement rather than in the start-up
// packet so that a connection pooler passes them on. The server's own
// process number tells whether one stands between (see notePooler); the
// session's mark ($1) tells later whether the session is still ours.
constexpr const char* kSessionSettings =
    "SELECT pg_backend_pid(), set_config('events.session', $1, false), set_config('DateStyle', 'ISO, YMD', false), "
    "set_config('IntervalStyle', 'postgres', "
    "false), "
    "set_config('extra_float_digits', '1', false), set_config('max_parallel_workers_per_gather', '0', false), "
    "set_config('plan_cache_mode', 'force_generic_plan', false), set_config('tcp_keepalives_idle', '10', false), "
    "set_config('tcp_keepalives_interval', '5', false), set_config('tcp_keepalives_count', '3', false), "
    "set_config('tcp_user_timeout', '30000', false)";

// Behind a pooler, the first request of every exchange: it fails (division by
// zero) unless the server session still holds this session's mark, so that a
// pooler that hands the exchange to another server connection, or reset the
// one it had, is found out before anything else of the exchange runs there.
constexpr const char* kSessionCheck = "SELECT 1 / coalesce(current_setting('events.session', true) = $1, false)::int";
constexpr const char* kSessionCheckFailed = "22012";

// A mark no other session of any program gives itself.
std::string newSessionMark() {
  std::random_device random;
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
  return engine::text::hexText(bytes);
}

}  // namespace

Value ResultRow::value(int column, FieldType type) const {
  if (isNull(column)) return Value();
  const std::string t = text(column);
  switch (type) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16: {
      std::int64_t v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      return Value::integer(v);
    }
    case FieldType::Logical:
      return Value::integer(!t.empty() && (t[0] == 't' || t[0] == '1') ? 1 : 0);
    case FieldType::Float:
    case FieldType::Decimal: {
      // Locale-independent: the program may have set a locale with ','.
      double v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      return Value::real(v);
    }
    case FieldType::Binary:
      return Value::blob(decodeBytea(t));
    case FieldType::FixedChar: {
      // char(n) pads with blanks on storage; the value is the text without them.
      const auto end = t.find_last_not_of(' ');
      return Value::text(end == std::string::npos ? std::string() : t.substr(0, end + 1));
    }
    default:
      return Value::text(t);
  }
}

std::string paramText(const Value& v) {
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isReal()) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v.asReal());
    return std::string(buf, r.ptr);
  }
  if (v.isText()) return v.asText();
  std::string out = "\\x";
  engine::text::appendHex(out, v.asBlob().bytes);
  return out;
}

Core::Core(PGconn* conn, std::unique_ptr<const SessionOpener> opener, std::string alias,
           std::function<WaitAnswer()> activity, int silenceLimitMs, std::shared_ptr<RoundTripCounter> roundTrips,
           common::StatementObserver observer)
    : conn_(conn),
      opener_(std::move(opener)),
      alias_(std::move(alias)),
      activity_(std::move(activity)),
      silenceLimitMs_(silenceLimitMs),
      roundTrips_(std::move(roundTrips)),
      observer_(std::move(observer)) {}

Core::~Core() { close(); }

void Core::close() {
  if (!conn_) return;
  // The server frees session locks when the session ends, but only once it
  // has noticed; freeing them first makes them available at once. A server
  // that has gone quiet gets no longer than closing allows.
  if (PQstatus(conn_) == CONNECTION_OK && !busy_) {
    whileClosing([&] {
      Result r(roundTrip([&] { return PQsendQuery(conn_, "SELECT pg_advisory_unlock_all()"); }));
      return 0;
    });
  }
  // The goodbye message must not wait for a socket that takes nothing more.
  PQsetnonblocking(conn_, 1);
  PQfinish(conn_);
  conn_ = nullptr;
  opener_.reset();
  statements_.clear();
  PQclear(std::exchange(ending_, nullptr));
}

bool Core::usable(Error& err) const {
  if (conn_) return true;
  err.set(code::kInternal, "The database connection is closed.");
  return false;
}

bool Core::connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool Core::endedWhileIdle() {
  if (PQstatus(conn_) != CONNECTION_OK || PQisBusy(conn_)) return false;
  // The server's last word and the end of the socket come as two reads.
  for (int reads = 0; reads < 4 && PQstatus(conn_) == CONNECTION_OK; ++reads) {
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    PQconsumeInput(conn_);
  }
  return PQstatus(conn_) != CONNECTION_OK;
}

bool Core::reconnectIfLost(Error& err) {
  if (!usable(err)) return false;
  if (PQstatus(conn_) == CONNECTION_OK && !endedWhileIdle()) return true;
  PGconn* fresh = opener_->open(err);
  if (!fresh) {
    err.texts.insert(err.texts.begin(), "The connection to the database server was lost and could not be made again.");
    return false;
  }
  PQfinish(conn_);
  conn_ = fresh;
  statements_.clear();  // prepared statements belonged to the old session
  settingsSent_ = false;
  ++session_;
  // The new session hears of nothing until it listens again.
  if (listen_ != Listen::Off) listen_ = Listen::Pending;
  newSession_ = true;
  lostTransaction_ = lostTransaction_ || inTransaction_;
  inTransaction_ = false;
  endAbandonedSession();
  return true;
}

bool Core::refuseInLostTransaction(const std::string& sql, Error& err) {
  if (!lostTransaction_) return false;
  if (sql == "ROLLBACK") {
    lostTransaction_ = false;  // the server rolled it back when the session ended
    return false;
  }
  if (sql == "COMMIT") lostTransaction_ = false;
  err.set(code::kConnectionLost,
          "The connection to the database server was lost during a transaction; its changes were not saved.");
  err.texts.push_back("Alias: " + alias_);
  return true;
}

std::string Core::lastField(int field) const {
  auto it = lastFields_.find(field);
  return it == lastFields_.end() ? std::string() : it->second;
}

void Core::lostConnection(Error& err, bool wrote, const std::string& serverReason, bool notSaved) {
  if (wrote)
    err.set(code::kOutcomeUnknown,
            "The connection to the database server was lost; it is not known whether the change was saved.");
  else err.set(code::kConnectionLost, "The connection to the database server was lost.");
  switch (loss_) {
    case Loss::BySilence:
      err.texts.push_back("The server did not answer for " + std::to_string(silenceLimitMs_ / 1000) + " seconds.");
      break;
    case Loss::ByGiveUp:
      err.texts.push_back("The wait for the server was cancelled.");
      break;
    default:
      if (!serverReason.empty()) err.texts.push_back("Server: " + serverReason);
  }
  // The network is worth checking only when the server gave no reason of its own.
  const bool network = loss_ == Loss::BySilence || (loss_ != Loss::ByGiveUp && serverReason.empty());
  if (network)
    err.texts.push_back(wrote ? "Check the network connection and make the change again; if it was saved "
                                "already, that is recognised."
                              : "Check the network connection; the next request connects again.");
  else if (wrote) err.texts.push_back("Make the change again; if it was saved already, that is recognised.");
  else
    err.texts.push_back(notSaved ? "The change was not saved; the next request connects again."
                                 : "The next request connects again.");
  err.texts.push_back("Alias: " + alias_);
}

bool Core::failed(PGresult* res, Error& err, const char* what, bool wrote, bool committing) {
  const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
    lastState_.clear();
    return false;
  }
  lastFields_.clear();
  for (int f : {PG_DIAG_SQLSTATE, PG_DIAG_MESSAGE_PRIMARY, PG_DIAG_MESSAGE_DETAIL, PG_DIAG_COLUMN_NAME,
                PG_DIAG_CONSTRAINT_NAME, PG_DIAG_CONTEXT}) {
    const char* v = res ? PQresultErrorField(res, f) : nullptr;
    if (v) lastFields_[f] = v;
  }
  lastState_ = lastField(PG_DIAG_SQLSTATE);
  // A server process that ends the session (a kill, a shutdown, a crash)
  // says so first; the socket may not have shown its end yet.
  const std::string severity = res ? nullToEmpty(PQresultErrorField(res, PG_DIAG_SEVERITY_NONLOCALIZED)) : "";
  if ((severity == "FATAL" || severity == "PANIC") && PQstatus(conn_) == CONNECTION_OK) {
    shutDownSocket(PQsocket(conn_));
    PQconsumeInput(conn_);  // meets the shut socket: libpq marks the connection bad
  }
  if (PQstatus(conn_) != CONNECTION_OK || loss_ != Loss::None) {
    if (loss_ == Loss::None) loss_ = Loss::ByServer;
    // Only the server's own words (an error with a SQLSTATE) say why; libpq's
    // lines about sockets stay out of the message. An error from the server
    // also means the statement did not complete, unless it came while the
    // server was committing (a commit that failed to reach the disk may
    // still be found there after the server's recovery).
    const bool fromServer = !lastState_.empty();
    const bool unknown = wrote && (!fromServer || committing);
    lostConnection(err, unknown, fromServer ? lastField(PG_DIAG_MESSAGE_PRIMARY) : "", wrote && !unknown);
    lastState_ = "08006";
    return true;
  }
  // Our statement names are unique within a session: a pooler that hands
  // the session's statements to another server connection (transaction or
  // statement mode) makes them clash or vanish.
  if (pooled_ && (lastState_ == "42P05" || lastState_ == "26000")) {
    refusePooler(err, lastField(PG_DIAG_MESSAGE_PRIMARY));
    return true;
  }
  err.set(code::kIo, what);
  std::string primary = lastField(PG_DIAG_MESSAGE_PRIMARY);
  if (primary.empty()) {
    primary = PQerrorMessage(conn_);
    while (!primary.empty() && (primary.back() == '\n' || primary.back() == ' ')) primary.pop_back();
  }
  if (!primary.empty()) err.texts.push_back("Server: " + primary);
  err.texts.push_back("Alias: " + alias_);
  return true;
}

void Core::refusePooler(Error& err, const std::string& serverReason) {
  err.set(code::kConnectFailed,
          "A connection pooler between the program and the database server does not keep the program's session.");
  err.texts.push_back(
      "The program needs the pooler in session mode (pgbouncer: pool_mode = session): its record "
      "locks and prepared statements belong to one server session.");
  if (!serverReason.empty()) err.texts.push_back("Server: " + serverReason);
  err.texts.push_back("Alias: " + alias_);
}

void Core::awaitServer() {
  ServerWait wait(PQsocket(conn_), silenceLimitMs_, activity_);
  while (PQconsumeInput(conn_) && PQisBusy(conn_)) {
    if (!wait.tick(POLLIN)) {
      loss_ = wait.loss();
      abandoned_ = {PQbackendPID(conn_), localPort(PQsocket(conn_))};
      PQconsumeInput(conn_);  // meets the shut socket: libpq marks the connection bad
      return;
    }
  }
  if (PQstatus(conn_) != CONNECTION_OK && loss_ == Loss::None) loss_ = wait.brokenConnection();
}

void Core::endAbandonedSession() {
  const Abandoned old = std::exchange(abandoned_, {});
  if (old.pid == 0 || old.port <= 0) return;
  // Only that session: the same user, the same process, our old port. The
  // server waits up to 2 s for it to end, so its locks are free afterwards.
  const std::string pid = std::to_string(old.pid), port = std::to_string(old.port);
  const char* values[] = {pid.c_str(), port.c_str()};
  Result r(roundTrip([&] {
    return PQsendQueryParams(conn_,
                             "SELECT pg_terminate_backend(pid, 2000) FROM pg_stat_activity "
                             "WHERE pid = $1::int4 AND client_port = $2::int4 AND usename = current_user",
                             2, nullptr, values, nullptr, nullptr, 0);
  }));
}

namespace {
// Of several results of one request, the first one, unless an error follows
// it: the first error.
bool isError(PGresult* r) {
  return PQresultStatus(r) == PGRES_FATAL_ERROR || PQresultStatus(r) == PGRES_PIPELINE_ABORTED;
}
void keepResult(PGresult*& kept, PGresult* r) {
  if (kept && (isError(kept) || !isError(r))) {
    PQclear(r);
    return;
  }
  PQclear(kept);
  kept = r;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A statement that only reads and takes no lock: safe to send again in a new
// session after the last one was lost.
bool readsOnly(const std::string& sql) {
  // A union of steps comes in parentheses.
  const std::string head = sql.substr(std::min(sql.find_first_not_of('('), sql.size()));
  if (!startsWith(head, "SELECT ") && !startsWith(head, "WITH ")) return false;
  for (const char* effect : {"pg_advisory", "pg_try_advisory", "nextval(", "setval(", "INSERT ", "UPDATE ", "DELETE "})
    if (sql.find(effect) != std::string::npos) return false;
  return true;
}

// A statement that may change what the database holds once it completes.
bool changesData(const std::string& sql) {
  return !startsWith(sql, "SELECT ") && !startsWith(sql, "WITH ") && sql != "BEGIN" && sql != "ROLLBACK" &&
         !startsWith(sql, "DEALLOCATE");
}

// Marks a request under way for as long as it lives.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

bool refuseNested(bool busy, Error& err) {
  if (!busy) return false;
  err.set(code::kInternal, "The database connection is busy with another request.");
  return true;
}
}  // namespace

PGresult* Core::roundTrip(const std::function<int()>& send) {
  activity();
  ++*roundTrips_;
  if (!send()) return nullptr;
  awaitServer();
  PGresult* kept = nullptr;
  while (PGresult* r = PQgetResult(conn_)) keepResult(kept, r);
  activity();
  if (PQstatus(conn_) == CONNECTION_OK) inTransaction_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
  return kept;
}

std::vector<PGresult*> Core::exchange(const std::vector<std::function<int()>>& requests) {
  std::vector<PGresult*> results(requests.size(), nullptr);
  PQclear(std::exchange(ending_, nullptr));
  synced_ = false;
  activity();
  ++*roundTrips_;
  if (!PQenterPipelineMode(conn_)) return results;
  // libpq may refuse to queue a request (too many parameters, say): what was
  // queued before it still runs, and the sync that ends the pipeline is sent
  // in any case, so that no result is left over for a later exchange.
  std::size_t queued = 0;
  while (queued < requests.size() && requests[queued]() == 1) ++queued;
  std::string refusal = queued < requests.size() ? PQerrorMessage(conn_) : "";
  while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == ' ')) refusal.pop_back();
  if (PQpipelineSync(conn_) == 1) {
    // Each request's results end with a null; the sync's own result ends
    // the exchange.
    std::size_t current = 0;
    for (;;) {
      awaitServer();
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        // After the last request's results only the sync's may follow, with
        // at most one error before it (which ends with a null of its own).
        if (PQstatus(conn_) != CONNECTION_OK || current > results.size()) break;
        ++current;
        continue;
      }
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        synced_ = true;
        break;
      }
      if (current < queued) keepResult(results[current], r);
      else keepResult(ending_, r);  // from the end of the exchange: the commit of its implicit transaction
    }
  }
  PQexitPipelineMode(conn_);
  activity();
  if (PQstatus(conn_) == CONNECTION_OK) inTransaction_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
  refusal_ = refusal;
  return results;
}

Status Core::run(const std::vector<Statement>& statements, Error& err) {
  if (refuseNested(busy_, err)) return Status::Failed;
  Busy busy(busy_);
  const bool inTransaction = inTransaction_ || lostTransaction_;
  Status st = runOnce(statements, err);
  // The server ended the session (a restart, say): a request that only reads
  // runs again at once in a new one. A wait that ended in silence or was
  // given up is not repeated: the server may still be out of reach.
  if (st != Status::Failed || loss_ != Loss::ByServer || inTransaction) return st;
  for (const Statement& statement : statements)
    if (!readsOnly(statement.sql)) return st;
  loss_ = Loss::None;
  err.clear();
  // When the server cannot be reached again, that is the news.
  if (!reconnectIfLost(err)) return Status::Failed;
  return runOnce(statements, err);
}

Status Core::runOnce(const std::vector<Statement>& statements, Error& err) {
  loss_ = Loss::None;
  if (!reconnectIfLost(err)) return Status::Failed;
  for (const Statement& st : statements)
    if (refuseInLostTransaction(st.sql, err)) return Status::Failed;
  std::size_t unprepared = 0;
  for (const Statement& st : statements) unprepared += statements_.count(st.sql) ? 0 : 1;
  if (unprepared && statements_.size() + unprepared > kMaxPreparedStatements) {
    Result r(roundTrip([&] { return PQsendQuery(conn_, "DEALLOCATE ALL"); }));
    if (failed(r.get(), err, "The database server could not prepare a query.")) return Status::Failed;
    statements_.clear();
  }
  // Per statement: its name, whether it must be prepared first, and its
  // parameters as text (kept alive until sent).
  struct Planned {
    std::string name;
    bool prepare = false;
    std::vector<std::string> texts;
    std::vector<const char*> values;
  };
  std::vector<Planned> planned(statements.size());
  std::map<std::string, std::string> named;  // new names within this exchange
  std::vector<std::function<int()>> requests;
  const bool settings = !settingsSent_;
  if (settings) requests.push_back([this] { return sendSessionSettings(); });
  // Behind a pooler every later exchange first makes sure the session is
  // still this one; a direct connection sends nothing for it.
  const bool checking = !settings && pooled_;
  if (checking) requests.push_back([this] { return sendSessionCheck(); });
  // A pending LISTEN rides along, after the settings; it holds once the
  // exchange commits.
  const bool listening = listen_ == Listen::Pending && !inTransaction_;
  const std::size_t listenAt = settings || checking ? 1 : 0;
  if (listening) requests.push_back([this] { return listenRequest(); });
  bool wrote = false;  // the exchange may change data outside a transaction
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const Statement& st = statements[i];
    if (observer_) observer_(st.sql, st.params);
    wrote = wrote || (!inTransaction_ && changesData(st.sql));
    Planned& p = planned[i];
    if (auto it = statements_.find(st.sql); it != statements_.end()) {
      p.name = it->second;
    } else if (auto n = named.find(st.sql); n != named.end()) {
      p.name = n->second;
    } else {
      p.name = "events_" + std::to_string(++nextStatement_);
      p.prepare = true;
      named.emplace(st.sql, p.name);
      requests.push_back([this, &p, &st] { return PQsendPrepare(conn_, p.name.c_str(), st.sql.c_str(), 0, nullptr); });
    }
    p.texts.reserve(st.params.size());
    for (const Value& v : st.params) {
      p.texts.push_back(v.isNull() ? std::string() : paramText(v));
      p.values.push_back(v.isNull() ? nullptr : p.texts.back().c_str());
    }
    requests.push_back([this, &p] {
      return PQsendQueryPrepared(conn_, p.name.c_str(), static_cast<int>(p.values.size()), p.values.data(), nullptr,
                                 nullptr, 0);
    });
  }
  std::vector<PGresult*> results = exchange(requests);
  std::vector<std::unique_ptr<Result>> owned;
  for (PGresult* r : results) owned.push_back(std::make_unique<Result>(r));
  if (listening && PQstatus(conn_) == CONNECTION_OK &&
      (!results[listenAt] || PQresultStatus(results[listenAt]) != PGRES_COMMAND_OK)) {
    // A server that cannot listen (a standby in recovery) sends no notices:
    // the request runs again without the LISTEN, which is not tried again.
    listen_ = Listen::Off;
    owned.clear();
    return runOnce(statements, err);
  }
  // Every result is checked before any row is handed out.
  std::size_t next = 0;
  if (settings) {
    if (failed(results[next], err, "The database server refused the session's settings.", wrote)) return Status::Failed;
    notePooler(results[next++]);
    settingsSent_ = true;
  }
  if (checking) {
    // Nothing after a failed check ran: the server skips the rest of the
    // exchange.
    if (failed(results[next++], err, "The database server refused the request.")) {
      if (lastState_ == kSessionCheckFailed) refusePooler(err, "");
      return Status::Failed;
    }
  }
  if (listening) ++next;
  const std::size_t first = next;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (planned[i].prepare) {
      if (failed(results[next++], err, "The database server could not prepare a query.", wrote)) return Status::Failed;
      statements_.emplace(statements[i].sql, planned[i].name);
    }
    if (failed(results[next++], err, "The database server refused the request.", wrote)) {
      // libpq refused to send it: its reason, unless the error gives it already.
      if (!results[next - 1] && !refusal_.empty() && err.code == code::kIo &&
          std::find(err.texts.begin(), err.texts.end(), "Server: " + refusal_) == err.texts.end())
        err.texts.insert(err.texts.begin() + 1, refusal_);
      return Status::Failed;
    }
  }
  // Every statement ran, but what they wrote is saved only once the server
  // has ended their implicit transaction: an error there (a deferred check,
  // a failed commit) or a session lost before the end fails the exchange.
  if (!synced_ || ending_) {
    Result ending(std::exchange(ending_, nullptr));
    if (failed(ending.get(), err, "The database server refused the request.", wrote, true)) return Status::Failed;
  }
  if (listening) listen_ = Listen::On;
  next = first;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (planned[i].prepare) ++next;
    PGresult* r = results[next++];
    const Statement& st = statements[i];
    if (st.row)
      for (int k = 0, n = PQntuples(r); k < n; ++k) st.row(ResultRow(r, k));
    if (st.affected) *st.affected = std::strtol(PQcmdTuples(r), nullptr, 10);
  }
  return Status::Ok;
}

bool Core::sendSettings(Error& err) {
  if (settingsSent_) return true;
  Result r(roundTrip([&] { return sendSessionSettings(); }));
  if (failed(r.get(), err, "The database server refused the session's settings.")) return false;
  notePooler(r.get());
  settingsSent_ = true;
  return true;
}

int Core::sendSessionSettings() {
  sessionMark_ = newSessionMark();
  const char* values[] = {sessionMark_.c_str()};
  return PQsendQueryParams(conn_, kSessionSettings, 1, nullptr, values, nullptr, nullptr, 0);
}

int Core::sendSessionCheck() {
  const char* values[] = {sessionMark_.c_str()};
  return PQsendQueryParams(conn_, kSessionCheck, 1, nullptr, values, nullptr, nullptr, 0);
}

void Core::notePooler(PGresult* settings) {
  // A pooler answers the start-up itself, with a process number of its own.
  pooled_ = PQntuples(settings) == 1 && std::to_string(PQbackendPID(conn_)) != PQgetvalue(settings, 0, 0);
}

Status Core::execute(const std::string& sql, Error& err) {
  if (refuseNested(busy_, err)) return Status::Failed;
  Busy busy(busy_);
  loss_ = Loss::None;
  if (!reconnectIfLost(err) || refuseInLostTransaction(sql, err)) return Status::Failed;
  if (!sendSettings(err)) return Status::Failed;
  const bool wrote = changesData(sql) && (!inTransaction_ || sql == "COMMIT");
  Result r(roundTrip([&] { return PQsendQuery(conn_, sql.c_str()); }));
  return failed(r.get(), err, "The database server refused the request.", wrote) ? Status::Failed : Status::Ok;
}

Status Core::copyIn(const std::string& sql, Error& err) {
  if (!usable(err) || refuseNested(busy_, err)) return Status::Failed;
  loss_ = Loss::None;
  if (!sendSettings(err)) return Status::Failed;
  activity();
  ++*roundTrips_;
  if (!PQsendQuery(conn_, sql.c_str())) {
    failed(nullptr, err, "The database server refused the bulk insert.");
    return Status::Failed;
  }
  awaitServer();
  // While the copy is open libpq answers every PQgetResult with a COPY_IN
  // result, so only one is taken here.
  Result r(PQgetResult(conn_));
  if (r.get() && PQresultStatus(r.get()) == PGRES_COPY_IN) return Status::Ok;
  failed(r.get(), err, "The database server refused the bulk insert.");
  while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
  return Status::Failed;
}

Status Core::copyData(std::string_view data, Error& err) {
  if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1) return Status::Ok;
  failed(nullptr, err, "The bulk insert could not be sent to the database server.");
  return Status::Failed;
}

Status Core::copyEnd(const char* abandoned, Error& err) {
  if (refuseNested(busy_, err)) return Status::Failed;
  Busy busy(busy_);
  // The rows are saved when the server completes the copy: an answer lost
  // after the end was sent leaves that unknown.
  const bool wrote = abandoned == nullptr && !inTransaction_;
  Result r(roundTrip([&] { return PQputCopyEnd(conn_, abandoned) == 1 ? 1 : 0; }));
  return failed(r.get(), err, "The database server refused the bulk insert.", wrote) ? Status::Failed : Status::Ok;
}

}  // namespace engine::pg
