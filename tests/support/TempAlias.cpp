/*
 * Gives tests temporary folders, environment variables and engine configuration files that last as
 * long as the objects holding them. Set-up failures of folders and files throw, while the folder's
 * clean-up ignores errors. A ScopedAlias combines a folder with an engine.ini in it, to which
 * alias sections are then added.
 */
#include "TempAlias.h"

#include <stdlib.h>

#include <sys/stat.h>
#include <filesystem>

#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp() fills in the X characters in place, so `pattern` is the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away the write permission to see a refusal.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Removing an entry needs write permission on its folder. The permission is added before the
    // iterator advances, which is when it descends into that folder.
    if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void TempFolder::writeFile(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copied at once, because the setenv() below may invalidate the pointer.
  if (const char* before = std::getenv(name_.c_str())) previous_ = before;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedVariable::~ScopedVariable() {
  // An empty previous_ means the variable was unset; one that was set to "" is restored as "".
  if (previous_) setenv(name_.c_str(), previous_->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedConfig::ScopedConfig(const TempFolder& folder, const std::string& content) : path_(folder.file("engine.ini")) {
  folder.writeFile("engine.ini", content);
  // As events-admin writes it, whatever the umask: the engine refuses a
  // configuration that others may change.
  if (::chmod(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot chmod " + path_);
}

engine::EngineOptions ScopedConfig::options() const {
  engine::EngineOptions options;
  options.configFile = path_;
  return options;
}

// Needs folder_ constructed before config_, which writes engine.ini into it.
ScopedAlias::ScopedAlias(const std::string& prefix) : folder_(prefix), config_(folder_, "") {}

void ScopedAlias::writeIni(const std::string& text) const {
  // Replaces the whole content, including sections that addAlias() appended earlier.
  std::ofstream out(iniPath(), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + iniPath());
}

// Alias "TEST" with PORT 5432 gives the lines "[TEST]" and "PORT=5432". Nothing is escaped, so a
// value must not contain a line break.
std::string aliasSection(const std::string& alias, const AliasParams& params) {
  std::string text = "[" + alias + "]\n";
  for (const auto& [key, value] : params) text += key + "=" + value + "\n";
  return text;
}

void ScopedAlias::addAlias(const std::string& alias, const AliasParams& params) const {
  std::ofstream out(iniPath(), std::ios::binary | std::ios::app);
  out << aliasSection(alias, params);
  if (!out) throw std::runtime_error("cannot write " + iniPath());
}

}  // namespace testsupport
