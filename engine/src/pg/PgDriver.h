// The PostgreSQL driver (DRIVER = POSTGRESQL).
#pragma once

#include <memory>

#include "Driver.h"

namespace engine::pg {

std::unique_ptr<Driver> makeDriver();

}  // namespace engine::pg
