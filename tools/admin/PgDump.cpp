// The pg_dump command line that backs up a server database.
#include <string>
#include <utility>
#include <vector>

#include "admin/Backup.h"

namespace admin {

namespace {

// Shell words: single quotes, an inner quote as '\''.
std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// libpq connection string values: single quotes, backslash before ' and \.
std::string conninfoQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string pgDumpCommand(const std::vector<std::pair<std::string, std::string>>& keywords, const std::string& file) {
  std::string conninfo;
  for (const auto& [key, value] : keywords)
    conninfo += (conninfo.empty() ? "" : " ") + key + "=" + conninfoQuoted(value);
  return "pg_dump --format=custom --file=" + shellQuoted(file) + " --dbname=" + shellQuoted(conninfo);
}

}  // namespace admin
