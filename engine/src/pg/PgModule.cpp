// The PostgreSQL driver as a module the engine loads at run time
// (libevents-driver-postgresql.so); only this module links libpq.
#include "common/DriverModuleEntry.h"
#include "pg/PgDriver.h"

extern "C" __attribute__((visibility("default"))) engine::Driver* events_driver_start(std::uint32_t apiVersion,
                                                                                      std::uint32_t driverVersion,
                                                                                      engine::Error* err) {
  return engine::common::startDriverModule(
      "PostgreSQL", apiVersion, driverVersion, err,
      [](engine::Error&) -> std::unique_ptr<engine::Driver> { return engine::pg::makeDriver(); });
}
