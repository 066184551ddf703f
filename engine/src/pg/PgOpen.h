// Opening a session on a PostgreSQL server: the libpq parameters of an alias
// and its login, the wait for the server, and the refusal messages. The
// parameters stay with the connection (in memory only, wiped at the end) so
// that a session the server lost can be opened again the same way.
#pragma once

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine::pg {

// Keyword/value arrays: nothing is spliced into a connection string, so no
// value can add a parameter of its own.
class ConnectParams {
 public:
  void add(const std::string& keyword, const std::string& value);
  // The value given for a keyword, or `fallback`.
  std::string get(const std::string& keyword, const std::string& fallback) const;
  // Null-terminated arrays for PQconnectStartParams; valid while this lives.
  std::vector<const char*> keywords() const { return pointers(keywords_); }
  std::vector<const char*> values() const { return pointers(values_); }
  // Overwrites every value (the password among them).
  void wipe();

 private:
  static std::vector<const char*> pointers(const std::vector<std::string>& from);
  std::vector<std::string> keywords_, values_;
};

class SessionOpener {
 public:
  // `where` names the server in refusals ("host:port, database x").
  // Each exchange of the start-up is counted in `roundTrips`.
  SessionOpener(ConnectParams params, bool login, std::string alias, std::string where,
                std::function<WaitAnswer()> activity, std::shared_ptr<RoundTripCounter> roundTrips);
  ~SessionOpener();
  SessionOpener(const SessionOpener&) = delete;
  SessionOpener& operator=(const SessionOpener&) = delete;

  // A new session, or null with `err` saying why the server refused or could
  // not be reached within the time limit.
  PGconn* open(Error& err) const;

 private:
  // Connects without blocking; `stopped` tells why the wait ended early.
  PGconn* connectWaiting(bool& timedOut, bool& givenUp) const;

  ConnectParams params_;
  bool login_;  // the user name and password are the typed ones: libpq adds none of its own
  int timeoutSeconds_;
  std::string alias_, where_;
  std::function<WaitAnswer()> activity_;
  std::shared_ptr<RoundTripCounter> roundTrips_;
};

}  // namespace engine::pg
