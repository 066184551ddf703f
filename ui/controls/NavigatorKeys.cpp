#include "NavigatorKeys.h"

#include <QKeyEvent>

#include "DBNavigator.h"

namespace ui {

namespace {

// Ctrl with the moving keys moves through the records; letters and function
// keys that a text box leaves alone do the rest. Keypad keys count as the
// same keys.
const QKeyCombination kKeys[TDBNavigator::kButtonCount] = {
    Qt::CTRL | Qt::Key_Home,   Qt::CTRL | Qt::Key_PageUp,   Qt::CTRL | Qt::Key_PageDown, Qt::CTRL | Qt::Key_End,
    Qt::CTRL | Qt::Key_N,      Qt::CTRL | Qt::Key_D,        QKeyCombination(Qt::Key_F2), Qt::CTRL | Qt::Key_Return,
    Qt::CTRL | Qt::Key_Period, QKeyCombination(Qt::Key_F5),
};

}  // namespace

QKeySequence NavigatorKey(int button) {
  if (button < 0 || button >= TDBNavigator::kButtonCount) return {};
  return QKeySequence(kKeys[button]);
}

int NavigatorButtonForKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
  for (int i = 0; i < TDBNavigator::kButtonCount; ++i) {
    if (kKeys[i].key() == key && kKeys[i].keyboardModifiers() == modifiers) return i;
  }
  return -1;
}

}  // namespace ui
