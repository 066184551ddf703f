// events-admin: the engine owner's command for aliases, tables, passwords,
// CSV files and the demo database.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "admin/Printable.h"
#include "commands/Commands.h"
#include "engine/config_location.h"

namespace {

// Goes to standard output when asked for, and to standard error after wrong arguments. Nothing
// ties this text to the table in dispatch(): a new command needs an entry in both, and the exit
// codes listed here have to match what main() and the commands return.
constexpr const char* kUsage = R"(Usage: events-admin COMMAND ...

  alias set NAME KEY=VALUE...     create or replace an alias of the engine configuration
  alias show NAME                 print an alias (secret values hidden)
  create ALIAS SCHEMAFILE         create the tables and indexes of a schema file
  password ALIAS TABLE            set a table's password, read from standard input or
                                  asked without echo; an empty password clears it
  import ALIAS TABLE CSVFILE      insert the records of a CSV file (all or none)
  export ALIAS TABLE [CSVFILE]    write a table as CSV (to standard output without a file)
  describe ALIAS TABLE            print a table's fields and indexes
  demo ALIAS [--path FILE]        build the demo database; writes the alias (SQLite, FILE or
                                  $XDG_DATA_HOME/events/events.db) when it does not exist
  backup ALIAS FILE [--force]     copy an SQLite database into a new file while programs may
                                  write to it (prints the pg_dump command for PostgreSQL)
  restore ALIAS FILE [--allow-other-objects]
                                  put a backup in place of an SQLite database that no program
                                  has open; the replaced file is kept beside it (a backup with
                                  views, triggers or tables of its own only with the option)
  check ALIAS                     check the database's integrity, tables and keys, the objects
                                  this program did not make, and the attendance rows' keys
                                  (exit 1 with findings)
  locks ALIAS                     list every record lock held on the database: table, key,
                                  user, host, since
  upgrade ALIAS                   give an older database what this version needs (PostgreSQL:
                                  the triggers that tell other users' programs of changes)
  extension                       print the path of the SQLite extension with events_fold,
                                  for other SQLite programs (.load in the sqlite3 shell)

The engine configuration is $EVENTS_ENGINE_CONFIG, else $XDG_CONFIG_HOME/events/engine.ini,
else ~/.config/events/engine.ini.
Exit codes: 0 done, 1 failed, 2 wrong arguments.
)";

using admin::cli::Args;

// Finds the command by its exact, case-sensitive name and passes its result on as the exit code.
// No match throws UsageError, which main() turns into the help text and exit code 2.
int dispatch(const std::string& command, const engine::EngineOptions& options, const Args& args) {
  using namespace admin::cli;
  struct Entry {
    const char* name;
    int (*run)(const engine::EngineOptions&, const Args&);
  };
  static constexpr Entry kCommands[] = {
      {"alias", aliasCommand},     {"create", createCommand},       {"password", passwordCommand},
      {"import", importCommand},   {"export", exportCommand},       {"describe", describeCommand},
      {"demo", demoCommand},       {"backup", backupCommand},       {"restore", restoreCommand},
      {"check", checkCommand},     {"extension", extensionCommand}, {"locks", locksCommand},
      {"upgrade", upgradeCommand},
  };
  for (const Entry& e : kCommands)
    if (command == e.name) return e.run(options, args);
  throw UsageError("unknown command '" + command + "'");
}

}  // namespace

namespace admin::cli {

// Checks that the count lies between min and max, both included; 2 and 2 means exactly two. The
// count leaves out the program name and the command word. A command must call this before it reads
// args[0] or args[1], since indexing has no check of its own.
void expectArgs(const Args& args, std::size_t min, std::size_t max, const char* command) {
  if (args.size() < min || args.size() > max) throw UsageError(std::string("wrong number of arguments for ") + command);
}

}  // namespace admin::cli

int main(int argc, char** argv) {
  // The test of argc comes first because argv[1] can be compared only when a command word is
  // there. Running without one is a mistake (standard error, 2); asking for help is not (standard
  // output, 0).
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    (argc < 2 ? std::cerr : std::cout) << kUsage;
    return argc < 2 ? 2 : 0;
  }
  // Skips the program name and the command word: for "describe A B", args holds A and B. With argc
  // at 2 the range is empty.
  Args args(argv + 2, argv + argc);
  try {
    // The one place the command looks up where the configuration lives.
    engine::EngineOptions options;
    // Inside the try, so that an exception from the lookup is reported like one from a command.
    options.configFile = engine::configFilePath();
    return dispatch(argv[1], options, args);
  } catch (const admin::cli::UsageError& e) {
    // Handlers are tried in order, so this one stays ahead of the general one. The message may
    // quote what was typed, such as an unknown command, hence printableText.
    std::cerr << "events-admin: " << admin::printableText(e.what()) << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    // Messages may quote a file's bytes (a CSV field, a header name).
    std::cerr << "events-admin: " << admin::printableText(e.what()) << "\n";
    return 1;
  }
}
