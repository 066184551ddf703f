// What a database driver provides to the engine: connections for an alias.
// Drivers are listed by their DRIVER name in BuiltInDrivers.cpp and
// DriverModules.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace engine {

struct ConnectRequest {
  std::string alias;
  std::map<std::string, std::string> params;  // keys upper-cased
  std::string configFolder;                   // for relative paths
  const Credentials* credentials = nullptr;
  bool create = false;                     // make an empty database when missing
  std::function<WaitAnswer()> activity;    // call while waiting for a server
  const EngineOptions* options = nullptr;  // the engine's, never null; outlive the connection
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual Status connect(const ConnectRequest& request, std::unique_ptr<Connection>& out, Error& err) = 0;
  // Closes every connection this driver handed out (engine shutdown).
  virtual void shutdown() = 0;
  // The keywords and values the database's own client programs (pg_dump)
  // connect to an alias's database with, the password aside; none for a
  // database file.
  virtual std::vector<std::pair<std::string, std::string>> clientKeywords(
      const std::map<std::string, std::string>& params) const {
    (void)params;
    return {};
  }
};

// Bumped whenever ConnectRequest or Driver changes its layout or virtual
// table. A driver module and the engine that loads it must agree on this and
// on kApiVersion (the Connection and Table objects it hands out).
inline constexpr std::uint32_t kDriverInterfaceVersion = 2;

}  // namespace engine

// A driver module's entry point: a new driver, or null with *err filled when
// it cannot start or speaks other interface versions.
extern "C" engine::Driver* events_driver_start(std::uint32_t apiVersion, std::uint32_t driverVersion,
                                               engine::Error* err);
inline constexpr const char* kDriverStartSymbol = "events_driver_start";
