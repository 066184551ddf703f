// Reading secrets: never from the command line.
#pragma once

#include <string>

namespace admin::cli {

// From the terminal without echo when standard input is one (the prompt
// goes to standard error), else one line of standard input.
std::string readSecret(const std::string& prompt);

bool stdinIsTerminal();
bool stdoutIsTerminal();

}  // namespace admin::cli
