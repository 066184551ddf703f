// The engine object and the library's entry point: aliases, connecting, the
// activity hook and shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/connection.h"
#include "engine/errors.h"
#include "engine/options.h"

namespace engine {

class EngineAdministration;  // engine/administration.h

// Bumped whenever a class of the engine's face (the headers engine/api.h
// gathers) changes its layout or virtual table.
inline constexpr std::uint32_t kApiVersion = 9;

// What the activity hook answers while the engine waits for a server.
enum class WaitAnswer { KeepWaiting, GiveUp };

struct Credentials {
  std::string userName;
  std::string password;
};

// One alias as the configuration file gives it: all that connecting needs, so
// that a program which looks at the alias before connecting (for a login)
// reads the file once.
struct AliasConfig {
  std::string name;                           // as asked for
  std::map<std::string, std::string> params;  // keys upper-cased
  std::string configFile;                     // named in messages
  std::string configFolder;                   // relative paths are taken from here
};

// Destroying the engine shuts it down (see shutdown()).
class Engine {
 public:
  virtual ~Engine() = default;

  // The alias from the configuration file the options named: Failed with
  // kConfigMissing, kConfigInvalid (naming the file and the line) or
  // kAliasUnknown.
  virtual Status readAlias(const std::string& alias, AliasConfig& out, Error& err) = 0;
  // Opens the database of an alias as readAlias gave it, without reading the
  // file again. credentials: null when no login was asked for. `out` is reset
  // first and holds the connection only on Ok. Failed with kDriverUnknown,
  // kConnectFailed (no such database, file or server) or kLoginFailed.
  virtual Status connect(const AliasConfig& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                         Error& err) = 0;
  // readAlias, then connect (failing with either's codes).
  virtual Status connect(const std::string& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                         Error& err) = 0;
  // Called whenever the engine waits for a server: when a request starts
  // and ends, and about every 25 ms while it waits, in the thread of the
  // request that waits (see the thread rule in engine/api.h). Re-entrancy:
  // the hook may let the caller's user interface repaint, but must not call
  // into the engine; a request made from it meanwhile on the waiting
  // connection fails with kInternal. Answering
  // GiveUp ends the wait as if the connection were lost: the request fails
  // with kConnectionLost (kOutcomeUnknown for a write) and the next request
  // connects again. Setting a new hook from inside the hook is not allowed.
  virtual void setActivityHook(std::function<WaitAnswer()> hook) = 0;
  // Ends the engine and every connection it opened; no object it handed out
  // may be used afterwards. Calling it again does nothing.
  virtual void shutdown() = 0;

  // What only the admin command asks of the engine
  // (engine/administration.h); null when this engine offers none.
  virtual EngineAdministration* administration() { return nullptr; }
};

}  // namespace engine

// The library's single exported symbol. Returns null and fills *err when the
// engine cannot start or speaks another version. The caller owns the engine:
// deleting it shuts it down.
extern "C" engine::Engine* events_engine_start(std::uint32_t apiVersion, const engine::EngineOptions* options,
                                               engine::Error* err);
inline constexpr const char* kEngineStartSymbol = "events_engine_start";
