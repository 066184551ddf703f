// The engine configuration reader: any file is read or refused with a
// message naming the file. What it reads is what the file says (no name
// cut short), and the sections written back read the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/configuration.h"

namespace {

// A file of this process's own, written afresh for every input.
const std::string& FilePath() {
  // The process id keeps fuzzers running side by side from overwriting each other's input.
  static const std::string path = "/tmp/events-config-fuzz-" + std::to_string(getpid()) + ".ini";
  return path;
}

bool Read(const std::string& content, std::vector<engine::ConfigSection>& sections) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << content;
  engine::Error err;
  if (engine::readConfigFile(FilePath(), sections, err) == engine::Status::Ok) return true;
  FUZZ_CHECK(err.code == engine::code::kConfigInvalid, "an invalid file is refused as invalid");
  FUZZ_CHECK(!err.texts.empty() && err.texts.front().find(FilePath()) != std::string::npos,
             "the message names the file");
  return false;
}

// Lines count from 1: in a text of a=1 and b=2 on two lines, number 2 gives b=2, and number 0
// gives an empty string.
std::string Line(const std::string& content, int number) {
  std::istringstream in(content);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line);) ++i;
  return line;
}

std::string Written(const std::vector<engine::ConfigSection>& sections) {
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Only a first section without a name goes without a header. An unnamed section with a=1
    // followed by section X with b=2 is written as the three lines a=1, [X] and b=2.
    if (i > 0 || !sections[i].name.empty()) out += "[" + sections[i].name + "]\n";
    for (const engine::ConfigEntry& e : sections[i].entries) out += e.key + "=" + e.value + "\n";
  }
  return out;
}

// Line numbers are left out of the comparison: Written puts out only headers and entries, so an
// entry can move to another line.
bool SameSections(const std::vector<engine::ConfigSection>& a, const std::vector<engine::ConfigSection>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].entries.size() != b[i].entries.size()) return false;
    for (std::size_t j = 0; j < a[i].entries.size(); ++j) {
      if (a[i].entries[j].key != b[i].entries[j].key || a[i].entries[j].value != b[i].entries[j].value) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  std::vector<engine::ConfigSection> sections;
  if (!Read(content, sections)) return 0;
  for (const engine::ConfigSection& section : sections) {
    FUZZ_CHECK(section.name.empty() || content.find("[" + section.name + "]") != std::string::npos,
               "a section name is read whole");
    for (const engine::ConfigEntry& entry : section.entries) {
      const std::string line = Line(content, entry.line);
      FUZZ_CHECK(line.starts_with(entry.key), "a key is read whole from its line");
      // An empty value passes on any line, since find gives 0 for it.
      FUZZ_CHECK(line.find(entry.value) != std::string::npos, "a value comes from its line");
    }
  }
  std::vector<engine::ConfigSection> again;
  // This overwrites the input file, which is no longer needed because content holds the bytes. A
  // refusal here is a failed check, while a refusal of the raw input above is a normal end of the
  // run.
  FUZZ_CHECK(Read(Written(sections), again), "the sections written back read again");
  FUZZ_CHECK(SameSections(sections, again), "the sections written back read the same");
  return 0;
}
