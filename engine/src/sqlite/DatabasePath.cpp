// sqlite::databasePath, apart from the driver: the engine linked into the
// admin command finds an alias's file without the driver built in.
#include <filesystem>

#include "sqlite/SqliteDriver.h"

namespace engine::sqlite {

std::string databasePath(const std::string& configured, const std::string& configFolder) {
  std::filesystem::path file(configured);
  if (file.is_relative()) file = std::filesystem::path(configFolder) / file;
  return file.lexically_normal().string();
}

}  // namespace engine::sqlite
