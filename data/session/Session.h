// The engine and the implicit database connections of the program.
//
// The engine is started at the first table open by the factory the program
// gave at its start (data/session/EngineLibrary.h). One connection per
// database name (matched without regard to case) is made by the first
// cursor that opens on it and kept while no cursor uses it. The table
// password list lives for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/session/EngineLibrary.h"
#include "data/session/SessionCursor.h"

namespace engine {
class Connection;
class Engine;
struct EngineOptions;
struct Error;
}  // namespace engine

namespace data {

// What the activity prompt answers during a wait for a server.
enum class WaitAnswer { KeepWaiting, GiveUp };

// How to learn that other users' changes may be waiting on a connection: a
// socket that becomes readable (-1: none), or else an interval to ask at.
struct ChangeWatch {
  int socket = -1;
  int pollMs = 0;
};

struct Prompts {
  // The login dialog: user name prefilled; false when cancelled.
  std::function<bool(const std::string& databaseName, std::string& userName, std::string& password)> login;
  // The table password dialog, editing the password list; false when cancelled.
  std::function<bool(std::vector<std::string>& passwords)> tablePassword;
  // Pointer feedback: the hourglass while the engine starts, and the
  // database-wait pointer while the engine works for a server. The activity
  // prompt is called about every 25 ms of a wait: it may repaint the window
  // (never call the engine) and answers GiveUp to end the wait as if the
  // connection were lost.
  std::function<void(bool busy)> engineStarting;
  std::function<WaitAnswer()> engineActivity;
};

class Session {
 public:
  static Session& Instance();

  void SetPrompts(Prompts prompts);
  const Prompts& GetPrompts() const { return prompts_; }
  // How the engine is started (the program's start, a test's fixture); it
  // holds until replaced. Without one the engine cannot start.
  void SetEngineFactory(EngineFactory factory);
  const EngineFactory& GetEngineFactory() const { return factory_; }

  // Starts the engine if needed; raises EDBEngineError with "An error
  // occurred while attempting to initialize the database engine (error $%.4X)".
  engine::Engine& Engine();
  bool EngineStarted() const;
  // The connection for a database name, made on first use (login once).
  engine::Connection& Connect(const std::string& databaseName);
  std::vector<std::string>& TablePasswords() { return passwords_; }
  // Open cursors, so that Shutdown can close them before the engine ends.
  void RegisterCursor(SessionCursor* cursor);
  void UnregisterCursor(SessionCursor* cursor);
  // Other users' changes. Every connection starts hearing of them when it
  // is made (on a server the listening goes with its first request). How
  // to learn that some may be waiting, one entry per connection: a socket
  // to watch, or an interval to ask at.
  std::vector<ChangeWatch> ChangeWatches() const;
  // Takes what arrived on every connection, without waiting, and shows it
  // in the open cursors (a failure to re-read leaves a cursor as it was:
  // the user meets it at the next step). Returns ChangeWatches() as they
  // are now; false in `reached` when a server could not be reached (ask
  // again later).
  std::vector<ChangeWatch> TakeChanges(bool& reached);
  // Called whenever the engine has just talked to a server: notices that
  // arrived with its answers wait to be taken (set by the window's watcher;
  // it must not call the engine from there).
  void SetServerActivityHandler(std::function<void()> handler) { serverActivity_ = std::move(handler); }
  // Reading ahead away from the user's waits: a cursor whose window runs
  // short asks for it (WantReadAhead); the window's handler calls
  // ReadAhead() from the event loop soon after, when no request is under
  // way. Without a handler nothing is read ahead.
  void SetReadAheadHandler(std::function<void()> handler) { readAhead_ = std::move(handler); }
  void WantReadAhead() const {
    if (readAhead_) readAhead_();
  }
  void ReadAhead();
  // The program's own writes, on any cursor: records read ahead before the
  // latest one may be older than it, whichever cursor made it.
  void NoteWrite() { ++writes_; }
  std::uint64_t Writes() const { return writes_; }

  // Closes every open cursor (without posting) and every connection, shuts
  // the engine down and forgets the table passwords (end of the run).
  void Shutdown();

 private:
  Session() = default;

  struct State;
  Prompts prompts_;
  std::vector<std::string> passwords_;
  EngineFactory factory_;
  std::function<void()> serverActivity_;
  std::function<void()> readAhead_;
  std::uint64_t writes_ = 0;
  std::shared_ptr<State> state_;
};

}  // namespace data
