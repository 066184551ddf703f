/*
 * Keeps one engine, its connections and a list of open cursors behind a state object made on first
 * need and dropped at shutdown. Connecting starts the engine if it is not running, asks for a
 * login when the alias has a user name, and keeps the connection for later callers. Changes taken
 * from each connection are passed to the open cursors, which may call back into the session, so
 * loops check the state again after such calls.
 */
#include "data/session/Session.h"

#include <string.h>

#include <algorithm>

#include "data/base/Errors.h"
#include "data/base/Text.h"
#include "engine/api.h"

namespace data {

// Members are destroyed in reverse order, so the connections go before the engine that made them.
struct Session::State {
  std::unique_ptr<engine::Engine> engine;
  struct NamedConnection {
    std::string name;
    std::unique_ptr<engine::Connection> connection;
    engine::ChangeWatch watch;
  };
  std::vector<NamedConnection> connections;
  // Not owned: a cursor must unregister before it is destroyed.
  std::vector<SessionCursor*> openCursors;
};

namespace {

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
  // Unlike a plain memset, explicit_bzero is not optimised away just before the memory is
  // released.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
  secret.shrink_to_fit();
}

[[noreturn]] void RaiseInitFailure(std::uint32_t code) {
  engine::Error err;
  // At least four hex digits: code 10 reads "$000A".
  err.set(code, Format("An error occurred while attempting to initialize the database engine (error $%.4X)", code));
  raise(EDBEngineError(err));
}

// Shows the hourglass while the engine starts, whatever way the start ends.
class BusyPointer {
 public:
  // Only a reference is kept, so the function must outlive this object.
  explicit BusyPointer(const std::function<void(bool)>& show) : show_(show) {
    if (show_) show_(true);
  }
  ~BusyPointer() {
    if (show_) show_(false);
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  const std::function<void(bool)>& show_;
};

}  // namespace

Session& Session::Instance() {
  static Session session;
  return session;
}

void Session::SetPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

void Session::SetEngineFactory(EngineFactory factory) { factory_ = std::move(factory); }

// The state can exist without an engine, since registering a cursor also makes it.
bool Session::EngineStarted() const { return state_ && state_->engine != nullptr; }

engine::Engine& Session::Engine() {
  if (EngineStarted()) return *state_->engine;
  if (!state_) state_ = std::make_shared<State>();

  BusyPointer busy(prompts_.engineStarting);
  engine::Error err;
  std::unique_ptr<engine::Engine> started = factory_ ? factory_(err) : nullptr;
  // With no factory set the code is still 0, so kInitFailed is reported.
  if (!started) RaiseInitFailure(err.code != 0 ? err.code : engine::code::kInitFailed);

  // The hook reads the handler and prompts at each call, so ones set later take effect. Without an
  // activity prompt the wait goes on.
  started->setActivityHook([this] {
    if (serverActivity_) serverActivity_();
    const WaitAnswer answer = prompts_.engineActivity ? prompts_.engineActivity() : WaitAnswer::KeepWaiting;
    return answer == WaitAnswer::GiveUp ? engine::WaitAnswer::GiveUp : engine::WaitAnswer::KeepWaiting;
  });
  state_->engine = std::move(started);
  return *state_->engine;
}

engine::Connection& Session::Connect(const std::string& databaseName) {
  if (state_) {
    for (auto& named : state_->connections) {
      // "Orders" and "ORDERS" share a connection. The reference stays good when the vector grows,
      // as the connection itself is on the heap.
      if (SameText(named.name, databaseName)) return *named.connection;
    }
  }
  engine::Engine& engine = Engine();
  engine::Error err;
  // Read once: the login needs the alias's user name, the connection the rest.
  engine::AliasConfig alias;
  if (engine.readAlias(databaseName, alias, err) != engine::Status::Ok) raise(EDBEngineError(err));

  engine::Credentials credentials;
  const auto userName = alias.params.find("USER NAME");
  const bool login = userName != alias.params.end();
  if (login) {
    credentials.userName = userName->second;
    const bool confirmed = prompts_.login && prompts_.login(databaseName, credentials.userName, credentials.password);
    if (!confirmed) {
      Wipe(credentials.password);
      raise(EDatabaseError(Format("Cannot connect to database '%s'", databaseName.c_str())));
    }
  }
  std::unique_ptr<engine::Connection> connection;
  const engine::Status status = engine.connect(alias, login ? &credentials : nullptr, connection, err);
  // Wiped before the status is looked at, because the raise below would skip it.
  Wipe(credentials.password);
  if (status != engine::Status::Ok || !connection) raise(EDBEngineError(err));
  engine::ChangeWatch watch;
  engine::Error ignored;  // without notices the window shows what it read, as Refresh would
  connection->watchChanges(watch, ignored);
  state_->connections.push_back({databaseName, std::move(connection), watch});
  return *state_->connections.back().connection;
}

std::vector<ChangeWatch> Session::ChangeWatches() const {
  std::vector<ChangeWatch> watches;
  if (state_)
    for (const auto& named : state_->connections) watches.push_back({named.watch.socket, named.watch.pollMs});
  return watches;
}

std::vector<ChangeWatch> Session::TakeChanges(bool& reached) {
  reached = true;
  if (!state_) return {};
  // An index, unlike an iterator, survives growth of the vector during a cursor's call.
  for (std::size_t i = 0; i < state_->connections.size(); ++i) {
    engine::Changes changes;
    engine::Error err;
    auto& named = state_->connections[i];
    if (named.connection->takeChanges(changes, named.watch, err) != engine::Status::Ok) {
      // One unreachable connection does not keep the others from being asked.
      reached = false;
      continue;
    }
    if (!changes.everything && changes.rows.empty()) continue;
    // Copied, because a cursor's call may move or clear the connections and leave the reference
    // dangling.
    const std::string name = named.name;
    for (SessionCursor* cursor : std::vector<SessionCursor*>(state_->openCursors)) {
      try {
        cursor->ShowOthersChanges(name, changes);
      } catch (...) {
        // Left as it was; the user's next step meets the failure.
      }
      // The session was shut down during the call, so nothing is left to watch.
      if (!state_ || i >= state_->connections.size()) return {};
    }
  }
  return ChangeWatches();
}

void Session::ReadAhead() {
  if (!state_) return;
  for (SessionCursor* cursor : std::vector<SessionCursor*>(state_->openCursors)) {
    cursor->ExtendReadAhead();
    if (!state_) return;
  }
}

void Session::RegisterCursor(SessionCursor* cursor) {
  if (!state_) state_ = std::make_shared<State>();
  state_->openCursors.push_back(cursor);
}

void Session::UnregisterCursor(SessionCursor* cursor) {
  if (!state_) return;
  auto& cursors = state_->openCursors;
  // Does nothing for a cursor not in the list, as when Shutdown has already taken it out.
  cursors.erase(std::remove(cursors.begin(), cursors.end(), cursor), cursors.end());
}

// Cursors close first, while their connections still exist, then connections, then the engine.
// Prompts and factory are kept, so a later Engine() call can start again. The passwords are wiped
// even if no state was ever made.
void Session::Shutdown() {
  if (state_) {
    // Each cursor's controls hear of its closing.
    while (!state_->openCursors.empty()) {
      SessionCursor* cursor = state_->openCursors.back();
      // Taken out before closing, so the loop moves on whether or not the cursor unregisters
      // itself.
      state_->openCursors.pop_back();
      cursor->ForceClose();
    }
    state_->connections.clear();
    state_->engine.reset();
    state_.reset();
  }
  for (std::string& password : passwords_) Wipe(password);
  passwords_.clear();
}

}  // namespace data
