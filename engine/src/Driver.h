// What a database driver provides to the engine: connections for an alias.
// Drivers are listed by their DRIVER name in Engine.cpp.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/api.h"

namespace engine {

struct ConnectRequest {
  std::string alias;
  std::map<std::string, std::string> params;  // keys upper-cased
  std::string configFolder;                   // for relative paths
  const Credentials* credentials = nullptr;
  bool create = false;              // make an empty database when missing
  std::function<WaitAnswer()> activity;  // call while waiting for a server
  const EngineOptions* options = nullptr;  // the engine's, never null; outlive the connection
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual Status connect(const ConnectRequest& request, std::unique_ptr<Connection>& out,
                         Error& err) = 0;
  // Closes every connection this driver handed out (engine shutdown).
  virtual void shutdown() = 0;
};

}  // namespace engine
