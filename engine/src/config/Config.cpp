/*
 * Finds the engine's INI file, loads it into maps and hands out the parameters of one alias. The
 * path from configFilePath goes to readIniFile, and the IniFile it fills then serves aliasSection.
 * Names are upper-cased on loading and the alias again on lookup, so both sides must keep the same
 * folding.
 */
#include "config/Config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/admin.h"
#include "engine/ascii.h"

namespace engine {

namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// HOME, else the password database; empty when neither knows it.
std::string homeFolder() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string xdgFolder(const char* variable, const char* fallbackUnderHome) {
  // The XDG rules ignore a relative path in the variable.
  std::string folder = envOrEmpty(variable);
  if (!folder.empty() && folder.front() == '/') return folder;
  const std::string home = homeFolder();
  // An empty result means no home is known, and the caller picks its own fallback: configFilePath
  // then uses ./.config.
  return home.empty() ? std::string() : home + "/" + fallbackUnderHome;
}

namespace config {

std::string configFilePath() {
  std::string explicitPath = envOrEmpty("EVENTS_ENGINE_CONFIG");
  if (!explicitPath.empty()) return explicitPath;
  std::string folder = xdgFolder("XDG_CONFIG_HOME", ".config");
  if (folder.empty()) folder = "./.config";
  return folder + "/events/engine.ini";
}

Status readIniFile(const std::string& path, IniFile& out, Error& err) {
  // Path and folder are set before anything can fail, so after a failed read they are filled in
  // while sections is empty.
  out = IniFile{};
  out.path = path;
  // Made absolute first, because the parent of a bare "engine.ini" would be an empty path.
  out.folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path().string();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    err.set(code::kConfigMissing, "Engine configuration file '" + path + "' not found.");
    return Status::Failed;
  }
  std::vector<ConfigSection> sections;
  if (readConfigFile(path, sections, err) != Status::Ok) return Status::Failed;
  for (const ConfigSection& section : sections) {
    auto& params = out.sections[text::upperAscii(section.name)];
    for (const ConfigEntry& entry : section.entries) params[text::upperAscii(entry.key)] = entry.value;
  }
  return Status::Ok;
}

Status aliasSection(const IniFile& ini, const std::string& alias,
                    std::map<std::string, std::string>& out, Error& err) {
  auto it = ini.sections.find(text::upperAscii(alias));
  // inih reports keys written before the first header under an empty section name, which an empty
  // alias would otherwise match.
  if (alias.empty() || it == ini.sections.end()) {
    err.set(code::kAliasUnknown, "Unknown database alias '" + alias + "'.");
    err.texts.push_back("Configuration file: " + ini.path);
    return Status::Failed;
  }
  out = it->second;
  return Status::Ok;
}

}  // namespace config
}  // namespace engine
