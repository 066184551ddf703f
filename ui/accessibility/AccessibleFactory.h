// The accessible interfaces of the control kinds that draw themselves and of
// the flag check box, made when Qt first asks for one.
#pragma once

namespace ui {

// Tells Qt where to ask; once per process (ui::RegisterBuiltInComponents).
void InstallAccessibleInterfaces();

}  // namespace ui
