// The engine linked into a program (the admin command, the tests and the
// benchmarks) instead of loaded at run time: its start, and connecting with
// a new database made where none exists.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"

namespace engine {

// Starts the engine linked into this program with these options. Null with
// err filled when it cannot start. Destroying the engine shuts it down.
std::unique_ptr<Engine> startEngine(const EngineOptions& options, Error& err);

// EngineAdministration::connectCreating of `engine`: like Engine::connect,
// but a file-based database that does not exist yet is created empty first
// (the folder must exist). Only for the admin command and the tests.
Status connectCreating(Engine& engine, const AliasConfig& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err);
Status connectCreating(Engine& engine, const std::string& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err);

}  // namespace engine
