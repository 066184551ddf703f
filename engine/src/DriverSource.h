// Where the engine gets the driver a DRIVER name stands for: built in (the
// admin command and the tests link every driver) or loaded from its module
// beside the engine library the first time an alias of that driver connects
// (the program; DriverModules.cpp).
#pragma once

#include <memory>
#include <string>

#include "Driver.h"

namespace engine {

// `name` is the DRIVER value, upper case. Null with err.code 0 when there is
// no such driver; null with err set (naming the driver and, for a module,
// the file) when it exists but cannot be started.
std::unique_ptr<Driver> makeDriver(const std::string& name, Error& err);

}  // namespace engine
