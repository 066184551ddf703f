// Pieces that the data-aware control kinds share: binding to a data source
// and writing a pending value when the focus leaves.
#pragma once

#include <functional>
#include <string>

class QFocusEvent;
class QWidget;

namespace data {
class TComponent;
class TDataLink;
}  // namespace data

namespace ui {

struct SettingValue;

// Resolves a control's DataSource reference; false when `target` is not a
// data source.
bool BindDataSource(data::TDataLink& link, data::TComponent* target);

// Reads a string setting; false when the value is not a string.
bool ReadString(const SettingValue& value, std::string& out);

// Whether a focus event means the focus really moved to or from the control.
// The window losing activation (a message box, another program) or a pop-up
// menu opening keeps the control focused within its window.
bool IsRealFocusChange(const QFocusEvent& event);

// Writes the pending value of a control the focus is leaving. When the write
// fails, `onFailure` runs, the control takes the focus back and the failure
// goes to the error box; returns false then.
bool WriteLeavingFocus(QWidget& control, const std::function<void()>& write,
                       const std::function<void()>& onFailure);

}  // namespace ui
