// DRIVER=SQLITE: PATH names the database file (relative to the configuration
// file's folder).
#pragma once

#include <memory>
#include <string>

#include "Driver.h"

namespace engine::sqlite {

std::unique_ptr<Driver> makeDriver();

// The database file an alias's PATH names: a relative one is taken from the
// configuration file's folder.
std::string databasePath(const std::string& configured, const std::string& configFolder);

}  // namespace engine::sqlite
