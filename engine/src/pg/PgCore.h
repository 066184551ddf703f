// One PostgreSQL connection (libpq) with its prepared-statement cache, shared
// by a connection object and the tables opened through it. Every round trip
// to the server goes through here, so the activity hook sees each one and the
// round-trip counter counts each one. No wait lasts longer than the server
// stays quiet (see PgWait.h). When the session is lost (a restart, a cut
// connection), a request that only reads connects again at once and runs
// again; any other request fails once, and the next one opens a new session
// with the same login.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/StatementObserver.h"
#include "engine/engine.h"
#include "filter/SqlDialect.h"
#include "pg/PgDialect.h"
#include "pg/PgOpen.h"
#include "pg/PgWait.h"

namespace engine::pg {

class PgTable;

// One result row, columns as text (null pointer for SQL NULL).
class ResultRow {
 public:
  ResultRow(PGresult* res, int row) : res_(res), row_(row) {}
  bool isNull(int column) const { return PQgetisnull(res_, row_, column) != 0; }
  std::string text(int column) const {
    return std::string(PQgetvalue(res_, row_, column), static_cast<std::size_t>(PQgetlength(res_, row_, column)));
  }
  // The column read as the value of a field of this type (see api.h).
  Value value(int column, FieldType type) const;

 private:
  PGresult* res_;
  int row_;
};

// One statement of an exchange: its text, bound values, and what receives its
// result rows and the count of rows an INSERT/UPDATE/DELETE touched.
struct Statement {
  std::string sql;
  std::vector<Value> params;
  std::function<void(const ResultRow&)> row;
  long* affected = nullptr;
};

class Core {
 public:
  // Every round trip is counted in `roundTrips`; every statement is shown
  // to `observer` (when set) before it is sent.
  Core(PGconn* conn, std::unique_ptr<const SessionOpener> opener, std::string alias,
       std::function<WaitAnswer()> activity, int silenceLimitMs, std::shared_ptr<RoundTripCounter> roundTrips,
       common::StatementObserver observer);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const std::string& alias() const { return alias_; }
  const sql::SqlDialect& dialect() const { return dialect_; }
  bool closed() const { return conn_ == nullptr; }
  // Releases this session's record locks and ends the session, waiting for
  // the server no longer than kClosingSilenceLimitMs: a session the server
  // does not hear from again is ended (and its locks freed) by the server.
  void close();

  // Runs a statement prepared once per text; `row` is called per result row.
  // `affected` receives the rows an INSERT/UPDATE/DELETE touched.
  Status query(const std::string& sql, const std::vector<Value>& params,
               const std::function<void(const ResultRow&)>& row, Error& err, long* affected = nullptr) {
    return run({Statement{sql, params, row, affected}}, err);
  }
  // Runs the statements in order in one round trip (libpq's pipeline mode),
  // each prepared once per text, the preparation sent along with its first
  // run. They share one implicit transaction unless one is open; the first
  // failure ends the exchange, and later statements are not run. Rows reach
  // the callbacks only when every statement succeeded. A lost session fails
  // with kConnectionLost, or kOutcomeUnknown when a write may have been
  // saved before the answer was lost.
  Status run(const std::vector<Statement>& statements, Error& err);
  Status query(const sql::SqlBuilder& q, const std::function<void(const ResultRow&)>& row, Error& err) {
    return query(q.sql(), q.params(), row, err);
  }
  // A statement without parameters, not prepared (DDL, transaction control).
  Status execute(const std::string& sql, Error& err);

  // COPY ... FROM STDIN: copyIn starts it (one round trip), copyData queues
  // its text (libpq sends whenever its buffer fills), copyEnd ends it and
  // waits for the server's verdict. With `abandoned` set the server drops
  // everything sent and the copy fails with that reason.
  Status copyIn(const std::string& sql, Error& err);
  Status copyData(std::string_view data, Error& err);
  Status copyEnd(const char* abandoned, Error& err);

  // The SQLSTATE of the last failed statement ("" when none).
  const std::string& lastState() const { return lastState_; }
  // A field of the last server error (PG_DIAG_...), "" when absent.
  std::string lastField(int field) const;

  // Fails with kInternal when the engine was shut down.
  bool usable(Error& err) const;
  // Opens a new session when the server lost the last one, or ended it
  // while it was idle (an idle session timeout, an administrator, a
  // restart): nothing was sent on that one, so no request is lost to it.
  // Fails when the server cannot be reached (the next request tries again).
  bool reconnectIfLost(Error& err);
  // Counts the sessions opened so far: what a session held on the server
  // (record locks) is gone once this changes.
  int session() const { return session_; }
  // The session is open and the server has not been seen to lose it.
  bool connected() const;
  // Closing work (a table's record locks given back as it closes): waits
  // for the server no longer than closing does.
  template <class Work>
  auto whileClosing(Work work) {
    struct Restore {
      int& limit;
      int saved;
      ~Restore() { limit = saved; }
    } restore{silenceLimitMs_, silenceLimitMs_};
    silenceLimitMs_ = kClosingSilenceLimitMs;
    return work();
  }

  // Change notices (PgNotices.cpp). The LISTEN goes out with the next
  // exchange, so that it costs no round trip of its own, and again in every
  // new session.
  void listenForChanges();
  // The socket to watch for notices (-1 while there is no session).
  int socket() const { return conn_ && PQstatus(conn_) == CONNECTION_OK ? PQsocket(conn_) : -1; }
  // Reads what has arrived without waiting and hands over the payloads of
  // notices from other sessions. A session lost meanwhile is opened again
  // (`newSession` then says that notices may have been missed); Failed when
  // it cannot be.
  Status takeNotices(std::vector<std::string>& payloads, bool& newSession, Error& err);
  // Whether a table open on this connection held record locks in the last
  // session: an edit under way, whose write must learn of the loss itself.
  bool holdsRecordLocks() const;

  // The tables open on this connection, each under a number never given
  // twice, so a table that refers to another (a lookup's list) finds out
  // when that one was closed.
  int addTable(const PgTable* table) {
    tables_.emplace(++lastTable_, table);
    return lastTable_;
  }
  void removeTable(int number) { tables_.erase(number); }
  const PgTable* table(int number) const {
    auto it = tables_.find(number);
    return it == tables_.end() ? nullptr : it->second;
  }

 private:
  // Reads the server's answer until libpq has a result ready, or until the
  // wait ends (loss_ says why).
  void awaitServer();
  // Queues the LISTEN of change notices (PgNotices.cpp).
  int listenRequest();
  Status runOnce(const std::vector<Statement>& statements, Error& err);
  // Sends a request and waits for its result (null when it could not be sent).
  PGresult* roundTrip(const std::function<int()>& send);
  // Sends the requests in pipeline mode with one sync and waits for their
  // results, one per request (null where none came).
  std::vector<PGresult*> exchange(const std::vector<std::function<int()>>& requests);
  // `committing`: the error came as the server ended the implicit
  // transaction of statements that had all run.
  bool failed(PGresult* res, Error& err, const char* what, bool wrote = false, bool committing = false);
  // The lost-connection error, in the program's words.
  // `notSaved`: a write the server ended before it completed.
  void lostConnection(Error& err, bool wrote, const std::string& serverReason, bool notSaved = false);
  // The server has ended the session while no request was under way: its
  // goodbye and the end of the socket are waiting to be read. No round trip.
  bool endedWhileIdle();
  // The hook's answer is read while waiting; around a request it only reports.
  void activity() const {
    if (activity_) activity_();
  }

  // The transaction the lost session was in (if any) failed with it: nothing
  // else runs until the caller ends it.
  bool refuseInLostTransaction(const std::string& sql, Error& err);

  PGconn* conn_;
  std::unique_ptr<const SessionOpener> opener_;
  std::string alias_;
  std::function<WaitAnswer()> activity_;
  int silenceLimitMs_;
  std::shared_ptr<RoundTripCounter> roundTrips_;
  common::StatementObserver observer_;
  Loss loss_ = Loss::None;  // how the current request lost its session
  bool busy_ = false;       // a request is under way (the hook must not start another)
  int session_ = 1;
  bool inTransaction_ = false;    // as of the last answer from the server
  bool lostTransaction_ = false;  // the session was lost inside a transaction
  PgDialect dialect_;
  std::map<std::string, std::string> statements_;  // SQL text -> statement name
  std::map<int, const PgTable*> tables_;
  int lastTable_ = 0;
  int nextStatement_ = 0;
  std::string lastState_;
  std::map<int, std::string> lastFields_;
  std::string refusal_;  // why libpq refused to queue a request of the last exchange
  enum class Listen { Off, Pending, On } listen_ = Listen::Off;
  bool newSession_ = false;  // a session was opened again since the last takeNotices
  // The session's settings were sent in this session (with its first request).
  bool settingsSent_ = false;
  // Sends them alone, for a first request that cannot take them along.
  bool sendSettings(Error& err);
  // A connection pooler stands between: the server's process is not the
  // one the start-up named.
  bool pooled_ = false;
  void notePooler(PGresult* settings);
  // A mark of this session, set with its settings; behind a pooler each
  // exchange first checks that the server session still holds it (the
  // pooler may hand out another server connection, or reset this one).
  std::string sessionMark_;
  int sendSessionSettings();
  int sendSessionCheck();
  // The refusal of such a pooler; `serverReason` as the server gave it.
  void refusePooler(Error& err, const std::string& serverReason);
  // The end of the last exchange: whether the server's answer to its sync
  // came, and an error that came before it, after the last statement's own.
  bool synced_ = false;
  PGresult* ending_ = nullptr;
  // The server's process and our port of a session given up in silence: the
  // server may not notice for a while, and until then it holds that
  // session's record locks. The new session ends it.
  struct Abandoned {
    int pid = 0;
    int port = 0;
  } abandoned_;
  void endAbandonedSession();
};

// A value as libpq's text format expects it.
std::string paramText(const Value& v);

}  // namespace engine::pg
