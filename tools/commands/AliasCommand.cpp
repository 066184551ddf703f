// events-admin alias set NAME KEY=VALUE... | alias show NAME
#include <iostream>
#include <map>
#include <stdexcept>

#include "admin/Config.h"
#include "admin/Printable.h"
#include "commands/Commands.h"
#include "engine/ascii.h"
#include "engine/configuration.h"

namespace admin::cli {
namespace {

int setAlias(const std::string& path, const Args& args) {
  if (args.size() < 3) throw UsageError("alias set needs a name and at least one KEY=VALUE");
  std::map<std::string, std::string> params;
  // args[0] is the word "set" and args[1] the alias name, so the pairs start at index 2.
  for (std::size_t i = 2; i < args.size(); ++i) {
    // Splits at the first '=' only, so a value may contain more of them: "PATH=/a=b" gives PATH
    // and "/a=b". "PATH=" sets an empty value, while "=x" has no key and is refused.
    std::size_t eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("expected KEY=VALUE, got '" + args[i] + "'");
    std::string key = args[i].substr(0, eq);
    // The engine reads keys without regard to case: a second SSLMODE would
    // silently replace the first.
    for (const auto& [seen, unused] : params)
      if (engine::text::equalsNoCase(seen, key))
        throw std::runtime_error("Key '" + key + "' is given twice; the configuration was not changed");
    params[key] = args[i].substr(eq + 1);
  }
  // Writes once, after the whole command line has been accepted, so a mistake in a later pair
  // leaves the file as it was.
  writeAlias(path, args[1], params);
  std::cout << "Alias " << args[1] << " written to " << path << "\n";
  return 0;
}

int showAlias(const std::string& path, const Args& args) {
  expectArgs(args, 2, 2, "alias show");
  std::map<std::string, std::string> params;
  // An unknown alias is an ordinary answer with exit code 1, not an exception.
  if (!readAlias(path, args[1], params)) {
    std::cerr << "events-admin: alias " << args[1] << " is not in " << path << "\n";
    return 1;
  }
  std::cout << "[" << printableText(args[1]) << "]  (" << printableText(path) << ")\n";
  // The map yields its keys in sorted order, which need not be the file's order. Secret keys are
  // listed, so one can see that they are set, but with their value hidden.
  for (const auto& [key, value] : params)
    std::cout << printableText(key) << "="
              << (engine::isSecretConfigKey(key) ? std::string("(hidden)") : printableText(value)) << "\n";
  return 0;
}

}  // namespace

int aliasCommand(const engine::EngineOptions& options, const Args& args) {
  if (args.empty()) throw UsageError("alias needs 'set' or 'show'");
  if (args[0] == "set") return setAlias(options.configFile, args);
  if (args[0] == "show") return showAlias(options.configFile, args);
  throw UsageError("unknown alias command '" + args[0] + "'");
}

}  // namespace admin::cli
