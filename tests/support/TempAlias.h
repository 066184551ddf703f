// Temporary folders and engine configurations for tests and benchmarks: a
// folder removed with everything in it, and an engine.ini with the engine
// options that name it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/api.h"

namespace testsupport {

// A private folder under the temporary directory, removed with everything in
// it (even after a test made it or its files read-only).
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "events-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // <folder>/<name>
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void writeFile(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Sets an environment variable (or removes it, given nullopt) for the
// lifetime of the object; its earlier value, or its absence, comes back
// afterwards.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// <folder>/engine.ini, written with `content`; options() starts an engine on it.
class ScopedConfig {
 public:
  ScopedConfig(const TempFolder& folder, const std::string& content);
  ScopedConfig(const ScopedConfig&) = delete;
  ScopedConfig& operator=(const ScopedConfig&) = delete;

  const std::string& path() const { return path_; }
  engine::EngineOptions options() const;

 private:
  std::string path_;
};

// "KEY=value" lines in the order of the map.
using AliasParams = std::map<std::string, std::string>;

// An [alias] section of the configuration with `params`, as text.
std::string aliasSection(const std::string& alias, const AliasParams& params);

// The usual test set-up in one object: a folder of its own holding
// engine.ini (empty at first), and the engine options naming it.
class ScopedAlias {
 public:
  explicit ScopedAlias(const std::string& prefix = "events-test");

  const std::string& folder() const { return folder_.path(); }
  // <folder>/<name>, e.g. the SQLite file an alias names.
  std::string file(const std::string& name) const { return folder_.file(name); }
  const std::string& iniPath() const { return config_.path(); }
  // Options for an engine that reads this configuration.
  engine::EngineOptions options() const { return config_.options(); }
  // Replaces the whole configuration file.
  void writeIni(const std::string& text) const;
  // Adds an [alias] section with `params` to the file.
  void addAlias(const std::string& alias, const AliasParams& params) const;

 private:
  TempFolder folder_;
  ScopedConfig config_;
};

}  // namespace testsupport
