// The SQLite driver as a module the engine loads at run time
// (libevents-driver-sqlite.so).
#include <sqlite3.h>

#include "common/DriverModuleEntry.h"
#include "sqlite/SqliteDriver.h"

// C linkage and default visibility keep this name unmangled and exported, so it can be looked up
// in the loaded library.
extern "C" __attribute__((visibility("default"))) engine::Driver* events_driver_start(std::uint32_t apiVersion,
                                                                                      std::uint32_t driverVersion,
                                                                                      engine::Error* err) {
  return engine::common::startDriverModule(
      "SQLite", apiVersion, driverVersion, err, [](engine::Error& e) -> std::unique_ptr<engine::Driver> {
        // Runs before a driver is made; on failure the callback returns null with the reason
        // already set in `e`.
        if (sqlite3_initialize() != SQLITE_OK) {
          e.set(engine::code::kInitFailed, "The SQLite library could not be initialised.");
          return nullptr;
        }
        return engine::sqlite::makeDriver();
      });
}
