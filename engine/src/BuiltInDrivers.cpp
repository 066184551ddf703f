// The drivers linked into the static engine core (admin command, tests).
#include "DriverSource.h"
#include "pg/PgDriver.h"
#include "sqlite/SqliteDriver.h"

namespace engine {

namespace {

struct DriverEntry {
  const char* name;  // the DRIVER value, upper case
  std::unique_ptr<Driver> (*make)();
};

// Adding a driver is one line here and one in DriverModules.cpp.
const DriverEntry kDrivers[] = {
    {"SQLITE", &sqlite::makeDriver},
    {"POSTGRESQL", &pg::makeDriver},
};

}  // namespace

std::unique_ptr<Driver> makeDriver(const std::string& name, Error& err) {
  err.clear();
  for (const DriverEntry& entry : kDrivers)
    if (name == entry.name) return entry.make();
  return nullptr;
}

}  // namespace engine
