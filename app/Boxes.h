// The two failure boxes.
#pragma once

#include <exception>
#include <string>

namespace app {

// The error box for a failure while the loop runs: nothing for a silent
// abort; otherwise the message by the error box rule under the application
// title, with the stop icon and one OK button, every other window disabled.
void ShowErrorBox(std::exception_ptr failure, const std::string& title);

// The start-up failure box: "Application Error", stop icon, one OK button,
// no owner, modal for the whole program.
void ShowStartupFailureBox(const std::string& text);

}  // namespace app
