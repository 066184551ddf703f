/*
 * Runs a dialog modally and first shows it to the hook, if one is set; the hook is shared
 * program-wide.
 */
#include "ui/Modal.h"

#include <QDialog>

namespace ui {
namespace {

std::function<void(QDialog&)>& Hook() {
  static std::function<void(QDialog&)> hook;
  return hook;
}

}  // namespace

void SetModalHook(std::function<void(QDialog&)> hook) { Hook() = std::move(hook); }

int ExecModal(QDialog& dialog) {
  if (Hook()) Hook()(dialog);
  return dialog.exec();
}

}  // namespace ui
