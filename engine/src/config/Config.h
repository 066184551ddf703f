// The engine configuration: an INI file with one section per alias.
#pragma once

#include <map>
#include <string>

#include "engine/engine.h"

namespace engine::config {

// Section and key names are upper-cased (ASCII) so lookups ignore case.
struct IniFile {
  std::string path;
  std::string folder;  // the file's folder, for relative paths
  std::map<std::string, std::map<std::string, std::string>> sections;
};

// Reads the file (readConfigFile); kConfigMissing / kConfigInvalid naming it.
Status readIniFile(const std::string& path, IniFile& out, Error& err);

// The parameters of one alias; kAliasUnknown naming alias and file.
Status aliasSection(const IniFile& ini, const std::string& alias, std::map<std::string, std::string>& out, Error& err);

// One alias of the file, as Engine::readAlias gives it.
Status readAliasConfig(const std::string& configFile, const std::string& alias, AliasConfig& out, Error& err);

}  // namespace engine::config
