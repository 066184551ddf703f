// Where the program's engine comes from: the engine library, loaded at run
// time from a place fixed relative to the executable and started with the
// options its caller located. The program, the benchmarks and the window
// tests all start their engine through ProgramEngine.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
struct EngineOptions;
struct Error;
}  // namespace engine

namespace data {

// Starts an engine; null with `err` filled when it cannot.
using EngineFactory = std::function<std::unique_ptr<engine::Engine>(engine::Error& err)>;

// <exe dir>/../lib/events/libevents-engine.so
std::string DefaultEngineLibraryPath();
// Loads the engine library at `libraryPath` (it stays loaded for the rest of
// the process: objects it made may be destroyed after its engine) and
// starts it with `options`; kInitFailed when it cannot be loaded.
EngineFactory EngineLibrary(std::string libraryPath, engine::EngineOptions options);
// The engine the program, the benchmarks and the window tests start: the
// engine library at DefaultEngineLibraryPath() with `options`.
EngineFactory ProgramEngine(engine::EngineOptions options);
// The program's own start: ProgramEngine with the configuration file where
// the program looks for it, the one place that is looked up.
EngineFactory ProgramEngine();

}  // namespace data
