/*
 * Turns a configuration file into the parameters of one alias. readAliasConfig runs the steps in
 * order: readIniFile parses the whole file into a map, then aliasSection copies one section out of
 * it. The first failing step fills err and ends the work, leaving the caller's AliasConfig at its
 * defaults.
 */
#include "config/Config.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/ascii.h"
#include "engine/configuration.h"

namespace engine::config {

Status readIniFile(const std::string& path, IniFile& out, Error& err) {
  out = IniFile{};
  out.path = path;
  if (path.empty()) {
    err.set(code::kConfigMissing, "No engine configuration file was given.");
    return Status::Failed;
  }
  // Made absolute first, since a bare "engine.ini" has an empty parent; with working directory
  // /srv/app the folder becomes /srv/app.
  out.folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path().string();
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    err.set(code::kConfigMissing, "Engine configuration file '" + path + "' not found.");
    return Status::Failed;
  }
  std::vector<ConfigSection> sections;
  if (readConfigFile(path, sections, err) != Status::Ok) return Status::Failed;
  for (const ConfigSection& section : sections) {
    // Upper-casing loses no entry: readConfigFile has already merged sections and refused keys
    // that differ only in case.
    auto& params = out.sections[text::upperAscii(section.name)];
    for (const ConfigEntry& entry : section.entries) params[text::upperAscii(entry.key)] = entry.value;
  }
  return Status::Ok;
}

Status aliasSection(const IniFile& ini, const std::string& alias, std::map<std::string, std::string>& out, Error& err) {
  auto it = ini.sections.find(text::upperAscii(alias));
  // Keys above the first header are stored under the empty name, so an empty alias must be refused
  // explicitly.
  if (alias.empty() || it == ini.sections.end()) {
    err.set(code::kAliasUnknown, "Unknown database alias '" + alias + "'.");
    err.texts.push_back("Configuration file: " + ini.path);
    return Status::Failed;
  }
  out = it->second;
  return Status::Ok;
}

Status readAliasConfig(const std::string& configFile, const std::string& alias, AliasConfig& out, Error& err) {
  out = AliasConfig{};
  IniFile ini;
  if (readIniFile(configFile, ini, err) != Status::Ok || aliasSection(ini, alias, out.params, err) != Status::Ok)
    return Status::Failed;
  out.name = alias;
  out.configFile = ini.path;
  out.configFolder = ini.folder;
  return Status::Ok;
}

}  // namespace engine::config
