// The question a record navigator asks before it deletes a record.
#pragma once

namespace ui {

// Shows the modal "Delete record?" box centred on the screen; true only when
// the user chose OK (Enter). Cancel, Esc and the close box decline.
bool ConfirmDelete();

}  // namespace ui
