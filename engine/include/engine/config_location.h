// Where the programs find the engine configuration. The program and the admin
// command call configFilePath() once, at their start, and hand the path to
// the engine in EngineOptions; the engine itself reads no environment.
// Public, though the engine never calls it, because the program and the
// admin command must look in the same place; header only, as the program
// loads the engine at run time and links none of it.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {

// An XDG base folder: $variable when it holds an absolute path (the XDG rules
// ignore a relative one), else <home>/fallbackUnderHome with the home folder
// from HOME or the password database; empty when the home folder is unknown.
inline std::string xdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* folder = std::getenv(variable); folder && folder[0] == '/') return folder;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) home = h;
  else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  return home.empty() ? std::string() : home + "/" + fallbackUnderHome;
}

// The configuration file: $EVENTS_ENGINE_CONFIG when set, else
// $XDG_CONFIG_HOME/events/engine.ini, else ~/.config/events/engine.ini.
inline std::string configFilePath() {
  if (const char* path = std::getenv("EVENTS_ENGINE_CONFIG"); path && *path) return path;
  std::string folder = xdgFolder("XDG_CONFIG_HOME", ".config");
  if (folder.empty()) folder = "./.config";
  return folder + "/events/engine.ini";
}

}  // namespace engine
