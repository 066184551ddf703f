/*
 * Shared steps for data-bound controls: applying their settings and references, and deciding on
 * focus loss whether a pending value is written and what follows a refusal.
 */
#include "ControlBinding.h"

#include <QFocusEvent>
#include <QWidget>
#include <exception>

#include "data/cursor/DataSource.h"
#include "data/fields/Fields.h"
#include "ui/Guard.h"
#include "ui/Registry.h"

namespace ui {

bool BindDataSource(data::TDataLink& link, data::TComponent* target) {
  // The cast gives null for a null target and for a wrong type alike; only the second is refused,
  // while a null target clears the link's source.
  auto* source = dynamic_cast<data::TDataSource*>(target);
  if (target && !source) return false;
  link.SetDataSource(source);
  return true;
}

bool ReadString(const SettingValue& value, std::string& out) {
  if (value.kind != SettingValue::Kind::String && value.kind != SettingValue::Kind::Identifier) return false;
  out = value.text;
  return true;
}

bool SetDataFieldSetting(data::TFieldDataLink& link, const std::string& name, const SettingValue& value) {
  std::string field;
  if (name != "DataField" || !ReadString(value, field)) return false;
  link.SetFieldName(field);
  return true;
}

Qt::Alignment AlignmentOf(data::TAlignment alignment) {
  switch (alignment) {
    case data::TAlignment::Right:
      return Qt::AlignRight;
    case data::TAlignment::Center:
      return Qt::AlignHCenter;
    case data::TAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

bool IsRealFocusChange(const QFocusEvent& event) {
  // For these two reasons the controls' focusOutEvent returns early, leaving the pending value
  // unwritten.
  return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

bool WriteLeavingFocus(QWidget& control, const std::function<void()>& write, const std::function<void()>& onFailure) {
  std::exception_ptr failure;
  try {
    write();
    return true;
  } catch (...) {
    failure = std::current_exception();
  }
  Guarded([&] {
    // The callers' entered_ is still true here, so when the focus returns TDBEdit::focusInEvent
    // does not reload the field over the refused text.
    onFailure();
    control.setFocus(Qt::OtherFocusReason);
    HandleFailure(failure);
  });
  return false;
}

}  // namespace ui
