// The entry point of a driver module: checks the interface versions the
// engine asks for, then starts the driver.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "Driver.h"

namespace engine::common {

inline Driver* startDriverModule(const char* title, std::uint32_t apiVersion, std::uint32_t driverVersion, Error* err,
                                 std::unique_ptr<Driver> (*make)(Error&)) {
  Error local;
  Error& e = err ? *err : local;
  e.clear();
  if (apiVersion != kApiVersion || driverVersion != kDriverInterfaceVersion) {
    e.set(code::kVersionMismatch, std::string("The ") + title + " driver speaks interface version " +
                                      std::to_string(kApiVersion) + "." + std::to_string(kDriverInterfaceVersion) +
                                      "; the database engine asks for version " + std::to_string(apiVersion) + "." +
                                      std::to_string(driverVersion) + ".");
    return nullptr;
  }
  // An exception must not leave through the C entry point.
  try {
    return make(e).release();
  } catch (const std::exception& failure) {
    e.set(code::kInitFailed, std::string("The ") + title + " driver cannot start: " + failure.what());
  } catch (...) {
    e.set(code::kInitFailed, std::string("The ") + title + " driver cannot start.");
  }
  return nullptr;
}

}  // namespace engine::common
