// The engine configuration (INI, one section per alias) as the admin writes
// it, and where the demo database goes. The file's own place is the
// engine's (engine::configFilePath); secret keys are the engine's too
// (engine::isSecretConfigKey).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace admin {

// $XDG_DATA_HOME/events/events.db, else ~/.local/share/events/events.db.
std::string defaultDemoDatabasePath();

// Creates or replaces the section `alias` (matched without regard to case),
// keeping every other section. Creates missing folders; the file gets mode
// 0600 and is replaced atomically. Throws std::runtime_error for names or
// values that the file cannot hold.
void writeAlias(const std::string& iniPath, const std::string& alias, const std::map<std::string, std::string>& params);

// The parameters of one alias as written in the file (keys as written);
// false when the file or the alias does not exist.
bool readAlias(const std::string& iniPath, const std::string& alias, std::map<std::string, std::string>& params);

// Creates a folder and its missing parents, each with mode 0700.
void makeFolders(const std::filesystem::path& dir);

}  // namespace admin
