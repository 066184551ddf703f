// The subcommands of events-admin. Each takes the engine's options (the
// configuration file located at the start) and the words after its name and
// returns the exit code; failures are thrown (std::runtime_error) and
// reported by main, UsageError for wrong arguments.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/api.h"

namespace admin::cli {

using Args = std::vector<std::string>;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError unless args has between min and max words.
void expectArgs(const Args& args, std::size_t min, std::size_t max, const char* command);

int aliasCommand(const engine::EngineOptions& options, const Args& args);
int createCommand(const engine::EngineOptions& options, const Args& args);
int passwordCommand(const engine::EngineOptions& options, const Args& args);
int importCommand(const engine::EngineOptions& options, const Args& args);
int exportCommand(const engine::EngineOptions& options, const Args& args);
int describeCommand(const engine::EngineOptions& options, const Args& args);
int demoCommand(const engine::EngineOptions& options, const Args& args);
int backupCommand(const engine::EngineOptions& options, const Args& args);
int restoreCommand(const engine::EngineOptions& options, const Args& args);
int checkCommand(const engine::EngineOptions& options, const Args& args);
int extensionCommand(const engine::EngineOptions& options, const Args& args);
int locksCommand(const engine::EngineOptions& options, const Args& args);
int upgradeCommand(const engine::EngineOptions& options, const Args& args);

}  // namespace admin::cli
