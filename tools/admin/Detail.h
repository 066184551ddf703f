// Pieces shared inside the admin library.
#pragma once

#include <filesystem>
#include <functional>

#include "admin/Admin.h"

namespace admin {

// Runs `work` between begin and commit; rolls back and rethrows when it throws.
void inTransaction(engine::Connection& connection, const std::function<void()>& work);

// Creates the schema's tables and indexes (no transaction of its own).
void createSchemaObjects(engine::Connection& connection, const Schema& schema);

// Creates a folder and its missing parents, each with mode 0700.
void makeFolders(const std::filesystem::path& dir);

}  // namespace admin
