// The keyboard commands of the record navigators: one key for each button,
// acting on the navigator of the pane that holds the focus. The keys are
// chosen among those no control of the window gives a meaning to (field
// edits, the check box and the lookup boxes keep all of theirs), so the
// navigators can stay out of the tab order. No Insert key: a screen reader
// takes Insert as its own modifier.
#pragma once

#include <QKeySequence>

class QKeyEvent;

namespace ui {

// The key of a navigator button (TDBNavigator::Button).
QKeySequence NavigatorKey(int button);

// The button whose key `event` is, or -1.
int NavigatorButtonForKey(const QKeyEvent& event);

}  // namespace ui
