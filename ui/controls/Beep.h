// The system beep that controls give for a refused key, with a running count
// so that tests can see a beep happened.
#pragma once

namespace ui {

void Beep();
// Number of beeps given since the program started.
int BeepCount();

}  // namespace ui
