// events-admin create ALIAS SCHEMAFILE
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "admin/AdminSession.h"
#include "admin/Schema.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"

namespace admin::cli {

int createCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 2, 2, "create");
  // Binary mode hands the bytes to the parser unchanged.
  std::ifstream file(args[1], std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read schema file '" + args[1] + "'");
  std::ostringstream text;
  text << file.rdbuf();

  Schema schema;
  // Parsing comes before the session is opened, so a mistake in the schema is reported before the
  // database is touched. The parser sees only text, so the file name is added here.
  try {
    schema = parseSchema(text.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(args[1] + ": " + e.what());
  }
  AdminSession session(options, args[0], true, readSecret);
  applySchema(session.connection(), schema);
  std::cout << "Created " << schema.tables.size() << " tables and " << schema.indexes.size() << " indexes in "
            << args[0] << "\n";
  return 0;
}

}  // namespace admin::cli
