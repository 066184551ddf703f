// Secret input with the terminal's echo switched off.
#include "commands/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace admin::cli {

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::string readSecret(const std::string& prompt) {
  std::string line;
  if (!stdinIsTerminal()) {
    // An empty line counts as an empty secret; input that ends before any character throws.
    if (!std::getline(std::cin, line) && line.empty()) throw std::runtime_error("No password on standard input");
    // Input with CRLF line ends leaves the carriage return on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  std::cerr << prompt << std::flush;
  termios saved{};
  bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  bool ok = static_cast<bool>(std::getline(std::cin, line));
  // Echo comes back before the result is tested, so the throw below cannot leave the terminal
  // silent.
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // The Enter that ended the input was not echoed.
  std::cerr << '\n';
  if (!ok) throw std::runtime_error("No password entered");
  return line;
}

}  // namespace admin::cli
