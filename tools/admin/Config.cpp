// The engine configuration file: where it lives, reading it (with the
// engine's own reader) and rewriting one alias section.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "admin/Config.h"

#include "admin/EngineFailure.h"
#include "admin/Text.h"
#include "engine/ascii.h"
#include "engine/config_location.h"
#include "engine/configuration.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

using Section = engine::ConfigSection;
using ParsedIni = std::vector<Section>;  // a leading "" section holds keys before any header

// False when the file does not exist; throws the engine's message naming the
// file and line when it exists but is not a configuration the engine accepts.
bool parseIni(const std::string& path, ParsedIni& out) {
  // Cleared first, so a missing file leaves an empty configuration for writeAlias to start from.
  out.clear();
  if (!fs::exists(path)) return false;
  engine::Error err;
  check(engine::readConfigFile(path, out, err), err);
  return true;
}

// inih strips white space around names and values, so such text would read back changed.
bool hasOuterSpace(const std::string& s) { return !s.empty() && (isSpace(s.front()) || isSpace(s.back())); }

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// inih takes ";" after white space as the start of a comment.
bool hasInlineComment(const std::string& s) {
  // Starts at 1 because a ';' counts only with white space before it: "a ;b" is caught, "a;b" and
  // ";b" are not.
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] == ';' && isSpace(s[i - 1])) return true;
  return false;
}

// Refuses text that would not read back as it was written. Keys are held to more than values: an
// empty value is allowed, an empty key is not.
void checkWritable(const std::string& what, const std::string& text, bool isKey) {
  auto refuse = [&](const std::string& why) {
    throw std::runtime_error("Cannot write " + what + " '" + text + "': " + why);
  };
  if (text.empty() && isKey) refuse("it is empty");
  if (hasLineBreak(text)) refuse("it contains a line break");
  if (hasOuterSpace(text)) refuse("it begins or ends with white space");
  if (hasInlineComment(text)) refuse("a ';' after white space would start a comment");
  if (isKey) {
    // The reader splits a line at the first '=' or ':', so key "a:b" with value 1 would read back
    // as key "a" with value "b=1".
    if (text.find_first_of("=:") != std::string::npos) refuse("it contains '=' or ':'");
    // Only the first character matters: there '[' would open a section header and ';' or '#' a
    // comment.
    if (text.find_first_of("[;#") == 0) refuse("it begins with '[', ';' or '#'");
  }
}

void checkAliasName(const std::string& alias) {
  if (alias.empty()) throw std::runtime_error("The alias name is empty");
  // A ']' inside the name would close the [name] header early.
  if (hasLineBreak(alias) || hasOuterSpace(alias) || alias.find(']') != std::string::npos || hasInlineComment(alias))
    throw std::runtime_error("Cannot use '" + alias + "' as an alias name");
  if (alias.size() > engine::kConfigMaxSectionName)
    throw std::runtime_error("The alias name is longer than " + std::to_string(engine::kConfigMaxSectionName) +
                             " characters");
}

// Builds the whole text before replaceFile is called, so a line that is too long throws with the
// file untouched. Only headers and key=value lines are written; comments in the old file are not
// carried over.
std::string render(const ParsedIni& ini) {
  std::string out;
  for (const Section& s : ini) {
    if (s.name.empty() && s.entries.empty()) continue;
    // The nameless section gets no header, so its keys have to come first or they would read back
    // as part of the section above.
    if (!s.name.empty()) {
      if (!out.empty()) out += '\n';
      out += "[" + s.name + "]\n";
    }
    for (const engine::ConfigEntry& entry : s.entries) {
      std::string line = entry.key + "=" + entry.value;
      if (line.size() > engine::kConfigMaxLine)
        throw std::runtime_error("Cannot write key '" + entry.key + "': the line would be longer than " +
                                 std::to_string(engine::kConfigMaxLine) + " characters");
      out += line + '\n';
    }
  }
  return out;
}

// Writes into a private temporary file beside the target, then renames it
// over the target, so readers never see half a file.
void replaceFile(const std::string& path, const std::string& content) {
  fs::path target = fs::absolute(path);
  makeFolders(target.parent_path());
  // The temporary file has to be in the target's folder, because rename() works only within one
  // file system.
  std::string tmp = target.string() + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());  // mode 0600
  if (fd < 0) throw std::runtime_error("Cannot write configuration file '" + path + "': " + std::strerror(errno));
  auto fail = [&](const char* what) {
    // Saved before close() and unlink(), which may change errno.
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    throw std::runtime_error(std::string("Cannot ") + what + " configuration file '" + path + "': " + std::strerror(e));
  };
  std::size_t done = 0;
  while (done < content.size()) {
    // A call may take only part of the data, so the loop moves on by what was taken and sends the
    // rest.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // The fsync comes before the rename; otherwise a crash could leave the target's name on contents
  // that never reached the disk.
  if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) fail("write");
  // fail() is not used here because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("Cannot write configuration file '" + path + "'");
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw std::runtime_error("Cannot replace configuration file '" + path + "': " + std::strerror(e));
  }
}

}  // namespace

// The recursion makes parents before children and ends at a folder that exists or at the empty
// parent of a relative path.
void makeFolders(const std::filesystem::path& dir) {
  if (dir.empty() || fs::exists(dir)) return;
  makeFolders(dir.parent_path());
  // EEXIST is accepted because another process may make the folder between the check and this
  // call.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("Cannot create folder '" + dir.string() + "': " + std::strerror(errno));
}

std::string defaultDemoDatabasePath() {
  const std::string folder = engine::xdgFolder("XDG_DATA_HOME", ".local/share");
  if (folder.empty()) throw std::runtime_error("Cannot find the home folder (HOME is not set)");
  return folder + "/events/events.db";
}

bool readAlias(const std::string& iniPath, const std::string& alias, std::map<std::string, std::string>& params) {
  ParsedIni ini;
  if (!parseIni(iniPath, ini)) return false;
  for (const Section& s : ini) {
    // The first matching section wins, and params keeps its old contents when none matches.
    if (s.name.empty() || !engine::text::equalsNoCase(s.name, alias)) continue;
    params.clear();
    for (const engine::ConfigEntry& entry : s.entries) params[entry.key] = entry.value;
    return true;
  }
  return false;
}

// The alias and its parameters are checked before the file is read, so a refusal changes nothing.
// The file is then read whole, the section swapped or appended, and everything written back.
void writeAlias(const std::string& iniPath, const std::string& alias,
                const std::map<std::string, std::string>& params) {
  checkAliasName(alias);
  Section replacement{alias, {}};
  for (const auto& [key, value] : params) {
    // A secret would end up in the file in the clear (and, typed on the
    // command line, in the shell history): the engine asks for it instead.
    if (engine::isSecretConfigKey(key))
      throw std::runtime_error("Key '" + key +
                               "' holds a secret: secrets are not stored in the engine "
                               "configuration; the engine asks for them when it connects");
    checkWritable("key", key, true);
    checkWritable("the value of " + key, value, false);
    // The map tells keys apart by case, so "PATH" and "Path" can both arrive, but here they count
    // as the same key.
    for (const engine::ConfigEntry& seen : replacement.entries)
      if (engine::text::equalsNoCase(seen.key, key)) throw std::runtime_error("Key '" + key + "' is given twice");
    replacement.entries.push_back(engine::ConfigEntry{key, value, 0});
  }

  ParsedIni ini;
  try {
    // The result is ignored: with no file, ini stays empty and the alias becomes its first
    // section. An unreadable configuration stops here, before anything is rewritten.
    parseIni(iniPath, ini);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(e.what()) + " The file was left unchanged.");
  }
  bool replaced = false;
  for (Section& s : ini) {
    if (!s.name.empty() && engine::text::equalsNoCase(s.name, alias)) {
      s = replacement;
      replaced = true;
    }
  }
  if (!replaced) ini.push_back(std::move(replacement));
  replaceFile(iniPath, render(ini));
}

}  // namespace admin
