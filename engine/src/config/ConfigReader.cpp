// The one reader of the engine configuration, used by the engine and by the
// admin command. inih parses each line; the lines reach it through our own
// reader, which refuses what inih would otherwise take silently in another
// sense: a line longer than its buffer (it would be split in two, the tail
// becoming an entry of its own), an indented line (it would continue the
// previous value) and a section name longer than inih keeps (it would be cut
// short). The entry handler refuses a repeated key, which would quietly
// override the first, any secret, and a NUL inside a line (inih would end the
// value there). The file is read whole first: a read that fails part-way, or
// a folder, is refused rather than parsed as far as it got.
#include <ini.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "engine/ascii.h"
#include "engine/configuration.h"
#include "files/FileText.h"
#include "files/WholeFile.h"

namespace engine {
namespace {

// inih hands the reader a buffer of INI_MAX_LINE bytes: the line, its line
// break and the terminating NUL must fit.
static_assert(kConfigMaxLine + 2 == INI_MAX_LINE);

// inih skips each of these before a key, a carriage return too.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

struct ReadState {
  std::string_view unread;
  int line = 0;  // the line inih is working on
  std::string fault;
  int faultLine = 0;
  std::vector<ConfigSection>* sections = nullptr;

  void refuse(std::string why) {
    if (!fault.empty()) return;
    fault = std::move(why);
    faultLine = line;
  }
};

// Something other than blanks or a comment after leading white space.
bool indentedEntry(std::string_view line) {
  if (line.empty() || !isBlank(line.front())) return false;
  std::size_t first = 0;
  while (first < line.size() && isBlank(line[first])) ++first;
  return first < line.size() && line[first] != ';' && line[first] != '#';
}

// A "[name]" header whose name inih would cut short to another alias's.
bool sectionNameTooLong(std::string_view line) {
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  return (close == std::string_view::npos ? line.size() : close) - 1 > kConfigMaxSectionName;
}

// inih's line source: one physical line per call; null at the end of the
// text or once a fault is found, which ends the parse there.
char* nextLine(char* buffer, int size, void* stream) {
  auto* state = static_cast<ReadState*>(stream);
  if (!state->fault.empty() || state->unread.empty()) return nullptr;
  const std::size_t end = state->unread.find('\n');
  std::string_view line = state->unread.substr(0, end);
  state->unread.remove_prefix(end == std::string_view::npos ? state->unread.size() : end + 1);
  ++state->line;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() + 2 > static_cast<std::size_t>(size)) {
    state->refuse("the line is longer than " + std::to_string(kConfigMaxLine) + " characters");
    return nullptr;
  }
  if (line.find('\0') != std::string_view::npos) {
    state->refuse("the line holds a NUL character");
    return nullptr;
  }
  if (indentedEntry(line)) {
    state->refuse("the line begins with white space; every key starts at the beginning of its line");
    return nullptr;
  }
  if (sectionNameTooLong(line)) {
    state->refuse("the section name is longer than " + std::to_string(kConfigMaxSectionName) + " characters");
    return nullptr;
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\n';
  buffer[line.size() + 1] = '\0';
  return buffer;
}

ConfigSection& sectionNamed(std::vector<ConfigSection>& sections, const std::string& name) {
  for (ConfigSection& s : sections)
    if (text::equalsNoCase(s.name, name)) return s;
  sections.push_back(ConfigSection{name, {}});
  return sections.back();
}

int onEntry(void* user, const char* section, const char* key, const char* value) {
  auto* state = static_cast<ReadState*>(user);
  if (!state->fault.empty()) return 1;
  ConfigSection& target = sectionNamed(*state->sections, section);
  const std::string name = key;
  // A key or alias name with a control character is no setting of ours, and
  // printed back it could act on a terminal (an escape sequence).
  for (const std::string_view part : {std::string_view(section), std::string_view(name)}) {
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        state->refuse(std::string(part.data() == section ? "the section name" : "a key") +
                      " holds a control character");
        return 1;
      }
    }
  }
  if (isSecretConfigKey(name)) {
    state->refuse("key '" + name +
                  "' holds a secret; secrets are not kept in the configuration, "
                  "they are asked for at login");
    return 1;
  }
  for (const ConfigEntry& seen : target.entries) {
    if (text::equalsNoCase(seen.key, name)) {
      state->refuse("key '" + name + "' is given a second time in section [" + target.name + "] (first on line " +
                    std::to_string(seen.line) + ")");
      return 1;
    }
  }
  target.entries.push_back(ConfigEntry{name, value, state->line});
  return 1;
}

}  // namespace

bool isSecretConfigKey(const std::string& key) {
  const std::string upper = text::upperAscii(key);
  for (const char* word : {"PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN"})
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

namespace {
// As ssh treats its files: a configuration that another user wrote, or may
// change, could point the program at their server to catch a password.
std::string untrusted(const std::string& path, const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) {
    struct passwd pw{};
    struct passwd* me = nullptr;
    char buffer[1024];
    const std::string user = getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &me) == 0 && me
                                 ? std::string(me->pw_name)
                                 : std::to_string(geteuid());
    return "it belongs to another user (" + std::to_string(st.st_uid) +
           "), who could point the program at a server of theirs; if its content is yours, take it over "
           "(as root: chown " +
           user + " " + files::shellQuoted(path) + ")";
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "other users may change it (mode " + files::octalMode(st.st_mode) +
           ") and so point the program at a server of theirs; run: chmod go-w " + files::shellQuoted(path);
  return "";
}
}  // namespace

Status readConfigFile(const std::string& path, std::vector<ConfigSection>& out, Error& err) {
  out.clear();
  std::string content, why;
  struct stat opened{};
  const files::WholeFile read = files::readWholeFile(path, content, why, &opened);
  if (read == files::WholeFile::Read) {
    if (const std::string reason = untrusted(path, opened); !reason.empty()) {
      err.set(code::kConfigInvalid, "Engine configuration file '" + path + "' is not used: " + reason + ".");
      return Status::Failed;
    }
  }
  switch (read) {
    case files::WholeFile::Read:
      break;
    case files::WholeFile::Missing:
      err.set(code::kConfigMissing, "Engine configuration file '" + path + "' not found.");
      return Status::Failed;
    case files::WholeFile::NotAFile:
      err.set(code::kConfigInvalid, "Engine configuration file '" + path + "' is not a file (" + why + ").");
      return Status::Failed;
    case files::WholeFile::Failed:
      err.set(code::kConfigMissing, "Engine configuration file '" + path + "' cannot be read: " + why + ".");
      return Status::Failed;
  }
  ReadState state;
  state.unread = content;
  state.sections = &out;
  const int badLine = ini_parse_stream(&nextLine, &state, &onEntry, &state);
  if (state.fault.empty() && badLine > 0) {
    state.faultLine = badLine;
    state.fault = "the line does not parse (expected [ALIAS], KEY=VALUE or a comment)";
  }
  if (!state.fault.empty()) {
    out.clear();
    err.set(code::kConfigInvalid, "Engine configuration file '" + path + "', line " + std::to_string(state.faultLine) +
                                      ": " + state.fault + ".");
    return Status::Failed;
  }
  return Status::Ok;
}

}  // namespace engine
