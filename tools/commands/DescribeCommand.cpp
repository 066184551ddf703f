// events-admin describe ALIAS TABLE
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "admin/AdminSession.h"
#include "admin/Check.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"

namespace admin::cli {
namespace {

// Joins the words for the options set on the index, in a fixed order with commas between them; an
// index with none gives an empty string. A descending primary key gives "primary key, descending".
std::string indexFlags(const engine::IndexDef& ix) {
  std::string flags;
  auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!flags.empty()) flags += ", ";
    flags += word;
  };
  add(ix.primary, "primary key");
  // A primary key that is also marked unique shows only as a primary key.
  add(ix.unique && !ix.primary, "unique");
  add(ix.descending, "descending");
  add(ix.expression, "expression");
  add(ix.caseInsensitive, "case insensitive");
  return flags;
}

// Takes the line by value because it is cut in place. Padding from setw would otherwise leave
// spaces at the end, as for a field that is neither required nor read-only.
void printTrimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::cout << line << "\n";
}

}  // namespace

int describeCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 2, 2, "describe");
  AdminSession session(options, args[0], false, readSecret);
  auto table = session.openTable(args[1], false);

  std::cout << "Table " << table->name() << "\n\nFields:\n";
  for (const auto& f : table->fields()) {
    std::ostringstream line;
    line << "  " << std::left << std::setw(16) << f.name << " " << std::setw(28) << fieldTypeText(f);
    if (f.required) line << " required";
    if (f.readOnly) line << " read-only";
    printTrimmed(line.str());
  }
  std::cout << "\nIndexes:\n";
  if (table->indexes().empty()) std::cout << "  (none)\n";
  for (const auto& ix : table->indexes()) {
    std::string fields;
    // The separator goes in only once fields holds text, so City and Name become City;Name with no
    // semicolon at either end.
    for (const auto& name : ix.fields) fields += (fields.empty() ? "" : ";") + name;
    std::ostringstream line;
    line << "  " << std::left << std::setw(24) << ix.name << " " << std::setw(20) << fields << " " << indexFlags(ix);
    printTrimmed(line.str());
  }
  return 0;
}

}  // namespace admin::cli
