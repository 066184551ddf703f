#include "ui/Modal.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace ui {
namespace {

std::function<void(QDialog&)>& Hook() {
  static std::function<void(QDialog&)> hook;
  return hook;
}

// After a box closes, the window it came over is active again and the
// control that holds the focus there is announced once more, after every
// focus change made while the box was up (a control that took the focus
// back, say) and after the stale notice Qt may send for a control that was
// about to get it.
void ReturnTo(QWidget* window) {
  if (!window || !window->isVisible()) return;
  window->activateWindow();
  QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
    if (!window || !QAccessible::isActive()) return;
    QWidget* focused = window->focusWidget();
    if (!focused || !focused->hasFocus()) return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  });
}

}  // namespace

void SetModalHook(std::function<void(QDialog&)> hook) { Hook() = std::move(hook); }

int ExecModal(QDialog& dialog) {
  const QPointer<QWidget> window = QApplication::activeWindow();
  if (Hook()) Hook()(dialog);
  const int result = dialog.exec();
  if (window != &dialog) ReturnTo(window);
  return result;
}

}  // namespace ui
