// DRIVER=SQLITE: PATH names the database file (relative to the configuration
// file's folder).
#pragma once

#include <memory>

#include "Driver.h"

namespace engine::sqlite {

std::unique_ptr<Driver> makeDriver();

}  // namespace engine::sqlite
