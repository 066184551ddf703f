/*
 * Builds factories that load the engine's shared library and call its start function; making a
 * factory loads nothing, and each run of one does the whole load. The default path hangs on the
 * running executable's own folder, so the working directory does not matter. Load and start
 * failures come back as null with the error filled, which the session turns into an exception.
 */
#include "data/session/EngineLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "engine/api.h"
#include "engine/config_location.h"

namespace data {

namespace {

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the returned length bounds the string.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  // "/opt/app/bin/events" gives "/opt/app/bin".
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

}  // namespace

std::string DefaultEngineLibraryPath() { return ExecutableDirectory() + "/../lib/events/libevents-engine.so"; }

EngineFactory EngineLibrary(std::string libraryPath, engine::EngineOptions options) {
  return [libraryPath = std::move(libraryPath),
          options = std::move(options)](engine::Error& err) -> std::unique_ptr<engine::Engine> {
    // RTLD_NOW makes an unresolved symbol fail here, not in a later call.
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      err.set(engine::code::kInitFailed, "The database engine library could not be loaded.");
      return nullptr;
    }
    using StartFunction = engine::Engine* (*)(std::uint32_t, const engine::EngineOptions*, engine::Error*);
    auto start = reinterpret_cast<StartFunction>(dlsym(library, kEngineStartSymbol));
    std::unique_ptr<engine::Engine> started(start != nullptr ? start(engine::kApiVersion, &options, &err) : nullptr);
    if (!started) {
      dlclose(library);  // nothing of it is in use yet
      if (err.code == 0) err.set(engine::code::kInitFailed, "The database engine library has no entry point.");
    }
    return started;
  };
}

EngineFactory ProgramEngine(engine::EngineOptions options) {
  return EngineLibrary(DefaultEngineLibraryPath(), std::move(options));
}

EngineFactory ProgramEngine() {
  engine::EngineOptions options;
  options.configFile = engine::configFilePath();
  return ProgramEngine(std::move(options));
}

}  // namespace data
