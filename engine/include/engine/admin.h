// Entry points for programs that link the engine core directly (the admin
// command and the engine tests) instead of loading the engine library.
#pragma once

#include <memory>
#include <string>

#include "engine/api.h"

namespace engine {

// Starts the engine linked into this program. Null with err filled when it
// cannot start. The caller owns the result: call shutdown(), then delete it.
Engine* startEngine(Error& err);

// The configuration file the engine reads: $EVENTS_ENGINE_CONFIG when set,
// else $XDG_CONFIG_HOME/events/engine.ini, else ~/.config/events/engine.ini.
std::string configFilePath();

// Like Engine::connect, but a file-based database that does not exist yet is
// created empty first (the folder must exist). Only for the admin command.
Status connectCreating(Engine& engine, const std::string& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err);

}  // namespace engine
