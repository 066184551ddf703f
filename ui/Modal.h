// Every dialog and box of the program runs through ExecModal: the window's
// own (the navigator's delete question) and the program's (login, password,
// error boxes). A test program can install a hook that sees each one just
// before it runs (to record its texts and answer it); the program itself
// installs none.
#pragma once

#include <functional>

class QDialog;

namespace ui {

void SetModalHook(std::function<void(QDialog&)> hook);
int ExecModal(QDialog& dialog);

}  // namespace ui
