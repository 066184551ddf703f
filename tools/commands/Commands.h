// The subcommands of events-admin. Each takes the words after its name and
// returns the exit code; failures are thrown (std::runtime_error) and
// reported by main, UsageError for wrong arguments.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace admin::cli {

using Args = std::vector<std::string>;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError unless args has between min and max words.
void expectArgs(const Args& args, std::size_t min, std::size_t max, const char* command);

int aliasCommand(const Args& args);
int createCommand(const Args& args);
int passwordCommand(const Args& args);
int importCommand(const Args& args);
int exportCommand(const Args& args);
int describeCommand(const Args& args);
int demoCommand(const Args& args);
int backupCommand(const Args& args);
int restoreCommand(const Args& args);
int checkCommand(const Args& args);
int extensionCommand(const Args& args);

}  // namespace admin::cli
