// Texts of the application object: its title and the texts of the two
// failure boxes.
#pragma once

#include <exception>
#include <string>

namespace app {

// The title from the executable's path: the directory part (up to the last
// "/" or "\") goes, the rest is cut at its first ".", and every character
// after the first is lower-cased.
std::string ApplicationTitle(const std::string& executablePath);

// The error box text: a "." is appended when the message is not empty and
// its last character's code is above that of ".".
std::string ErrorBoxText(const std::string& message);

// What the start-up failure box reports about a failure.
struct FailureReport {
  std::string className;
  std::string moduleName;
  unsigned long long offset = 0;
  std::string message;
};
// `executableName` stands in for the module of failures that do not record one.
FailureReport DescribeFailure(std::exception_ptr failure, const std::string& executableName);

// "Exception %s in module %s at %p.\n%s%s": the offset in eight upper-case
// hex digits; "." appended when the message is not empty and does not end in ".".
std::string StartupFailureText(const FailureReport& report);

// True for a silent abort (EAbort and its descendants).
bool IsSilentAbort(std::exception_ptr failure);

}  // namespace app
