/*
 * Sounds the application beep and counts each call.
 */
#include "Beep.h"

#include <QApplication>

namespace ui {

namespace {
int beeps = 0;
}

void Beep() {
  ++beeps;
  QApplication::beep();
}

int BeepCount() { return beeps; }

}  // namespace ui
