// The drivers of the run-time engine library: each one a module in the
// engine's own folder, loaded the first time an alias of that driver
// connects. Only the PostgreSQL module links libpq (and its many libraries),
// so a program that opens SQLite databases never loads them, and runs where
// the PostgreSQL client library is not installed.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <map>
#include <mutex>

#include "DriverSource.h"

namespace engine {

namespace {

struct DriverModule {
  const char* name;   // the DRIVER value, upper case
  const char* title;  // named in messages
  const char* file;   // in the engine library's folder
};

// Adding a driver is one line here and one in BuiltInDrivers.cpp.
const DriverModule kModules[] = {
    {"SQLITE", "SQLite", "libevents-driver-sqlite.so"},
    {"POSTGRESQL", "PostgreSQL", "libevents-driver-postgresql.so"},
};

// Modules loaded so far, by DRIVER name. They stay loaded for the rest of
// the process: objects they made may be destroyed after engine shutdown.
std::mutex loadedMutex;
std::map<std::string, void*> loaded;

std::string folderOf(const char* file) {
  char resolved[PATH_MAX];
  const std::string self = realpath(file, resolved) ? resolved : file;
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

// The engine library's own folder. An engine linked into a program (the
// admin command) looks where the program would load the engine library
// from: <exe dir>/../lib/events.
std::string moduleFolder() {
#ifdef EVENTS_ENGINE_IN_PROGRAM
  const std::string beside = folderOf("/proc/self/exe") + "/../lib/events";
  char resolved[PATH_MAX];
  return realpath(beside.c_str(), resolved) ? resolved : beside;
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&makeDriver), &info) == 0 || info.dli_fname == nullptr) return ".";
  // As the loader found it (".../bin/../lib/events/..."), made plain for messages.
  return folderOf(info.dli_fname);
#endif
}

void* loadModule(const DriverModule& module, Error& err) {
  std::lock_guard lock(loadedMutex);
  if (auto it = loaded.find(module.name); it != loaded.end()) return it->second;
  const std::string path = moduleFolder() + "/" + module.file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    err.set(code::kDriverUnknown, std::string("The ") + module.title + " driver could not be loaded.");
    err.texts.push_back("Driver module: " + path);
    if (reason != nullptr) err.texts.emplace_back(reason);
    return nullptr;
  }
  return loaded[module.name] = handle;
}

}  // namespace

std::unique_ptr<Driver> makeDriver(const std::string& name, Error& err) {
  err.clear();
  for (const DriverModule& module : kModules) {
    if (name != module.name) continue;
    void* handle = loadModule(module, err);
    if (handle == nullptr) return nullptr;
    using StartFunction = Driver* (*)(std::uint32_t, std::uint32_t, Error*);
    auto start = reinterpret_cast<StartFunction>(dlsym(handle, kDriverStartSymbol));
    if (start == nullptr) {
      err.set(code::kDriverUnknown, std::string("The ") + module.title + " driver module has no entry point.");
      err.texts.push_back(std::string("Driver module: ") + module.file);
      return nullptr;
    }
    std::unique_ptr<Driver> driver(start(kApiVersion, kDriverInterfaceVersion, &err));
    if (!driver && err.code == 0)
      err.set(code::kInitFailed, std::string("The ") + module.title + " driver did not start.");
    return driver;
  }
  return nullptr;
}

}  // namespace engine
