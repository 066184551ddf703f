// The PostgreSQL driver (DRIVER = POSTGRESQL).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Driver.h"

namespace engine::pg {

std::unique_ptr<Driver> makeDriver();

// The libpq keywords and values of an alias's server and database: the
// pass-through keys and DBNAME.
std::vector<std::pair<std::string, std::string>> serverKeywords(const std::map<std::string, std::string>& params);

// The libpq keywords and values a connection to an alias uses, the password
// aside: the pass-through keys, the database and the user (`userName`, else
// the alias's USER NAME).
std::vector<std::pair<std::string, std::string>> connectionKeywords(const std::map<std::string, std::string>& params,
                                                                    const std::string& userName);

}  // namespace engine::pg
