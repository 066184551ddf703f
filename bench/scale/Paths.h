// Where the generator puts the copy without the case-insensitive name index.
#pragma once

#include <string>

namespace scale {

inline std::string WithoutNameIndexPath(const std::string& database) {
  const std::string ext = ".db";
  const bool hasExt =
      database.size() > ext.size() && database.compare(database.size() - ext.size(), ext.size(), ext) == 0;
  return (hasExt ? database.substr(0, database.size() - ext.size()) : database) + "-noci.db";
}

}  // namespace scale
