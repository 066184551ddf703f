// Waiting in Qt tests: for a condition while events are handled, and for the
// next modal message box, which is answered as the user would.
#pragma once

#include <functional>

class QMessageBox;

namespace testsupport {

// Handles events (and sleeps) in steps of `stepMs` until `condition` holds;
// false when `ms` have passed without it.
bool WaitUntil(const std::function<bool()>& condition, int ms, int stepMs = 20);

// Answers the next modal message box once it is shown: `answer` gets the box
// (and clicks one of its buttons). The box runs its own event loop, so the
// answer comes from a timer that polls for it.
void AnswerNextBox(std::function<void(QMessageBox&)> answer);

}  // namespace testsupport
