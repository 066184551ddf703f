#include "config/Config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/admin.h"

namespace engine::config {

std::string upperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string homeFolder() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

}  // namespace

std::string configFilePath() {
  std::string explicitPath = envOrEmpty("EVENTS_ENGINE_CONFIG");
  if (!explicitPath.empty()) return explicitPath;
  std::string xdg = envOrEmpty("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (xdg.empty() || xdg.front() != '/') xdg = homeFolder() + "/.config";
  return xdg + "/events/engine.ini";
}

Status readIniFile(const std::string& path, IniFile& out, Error& err) {
  out = IniFile{};
  out.path = path;
  out.folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path().string();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    err.set(code::kConfigMissing, "Engine configuration file '" + path + "' not found.");
    return Status::Failed;
  }
  std::vector<ConfigSection> sections;
  if (readConfigFile(path, sections, err) != Status::Ok) return Status::Failed;
  for (const ConfigSection& section : sections) {
    auto& params = out.sections[upperAscii(section.name)];
    for (const ConfigEntry& entry : section.entries) params[upperAscii(entry.key)] = entry.value;
  }
  return Status::Ok;
}

Status aliasSection(const IniFile& ini, const std::string& alias,
                    std::map<std::string, std::string>& out, Error& err) {
  auto it = ini.sections.find(upperAscii(alias));
  if (alias.empty() || it == ini.sections.end()) {
    err.set(code::kAliasUnknown, "Unknown database alias '" + alias + "'.");
    err.texts.push_back("Configuration file: " + ini.path);
    return Status::Failed;
  }
  out = it->second;
  return Status::Ok;
}

}  // namespace engine::config
