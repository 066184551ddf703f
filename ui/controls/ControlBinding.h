// Pieces that the data-aware control kinds share: their part of Described,
// the link to one field, binding to a data source and writing a pending
// value when the focus leaves.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "data/base/Component.h"
#include "data/cursor/DataSource.h"
#include "ui/Registry.h"

class QFocusEvent;

namespace ui {

// What every control bound through a DataSource reference shares as a
// described component: the component that carries its stored name (also its
// object name), its widget, and the reference's name.
template <class Base>
class DataControl : public Base, public Described {
 public:
  data::TComponent& Component() override { return component_; }
  QWidget* Widget() override { return this; }
  bool IsReference(const std::string& name) const override { return name == "DataSource"; }

 protected:
  DataControl(QWidget* parent, const std::string& name) : Base(parent), component_(name) {
    this->setObjectName(QString::fromStdString(name));
  }

  data::TComponent component_;
};

// The link of a control that shows one field. It reloads the control when
// the cursor opens or closes and when the record or that field changes,
// writes the control's pending change when the cursor collects values, and
// gives the control the focus when the cursor asks for the field's control.
// The control (a friend of its link) provides LoadFromField() and
// WriteToField().
template <class Control>
class FieldLink : public data::TFieldDataLink {
 public:
  explicit FieldLink(Control& control) : TFieldDataLink(&control.Component()), control_(control) {}
  void ActiveChanged() override {
    TFieldDataLink::ActiveChanged();  // looks the field up; may refuse
    control_.LoadFromField();
  }
  void RecordChanged(data::TField* field) override {
    if (!field || field == Field()) control_.LoadFromField();
  }
  void UpdateData() override { control_.WriteToField(); }
  bool FocusControl(data::TField* field) override {
    if (!field || field != Field() || !control_.isVisible() || !control_.isEnabled()) return false;
    control_.setFocus(Qt::OtherFocusReason);
    return true;
  }

 protected:
  Control& control_;
};

struct SettingValue;

// Resolves a control's DataSource reference; false when `target` is not a
// data source.
bool BindDataSource(data::TDataLink& link, data::TComponent* target);

// Reads a string setting; false when the value is not a string.
bool ReadString(const SettingValue& value, std::string& out);

// The DataField setting: names the field of `link`. False for another
// setting, or when the value is not a string.
bool SetDataFieldSetting(data::TFieldDataLink& link, const std::string& name, const SettingValue& value);

// A field's alignment as Qt draws it, horizontally.
Qt::Alignment AlignmentOf(data::TAlignment alignment);

// Whether a focus event means the focus really moved to or from the control.
// The window losing activation (a message box, another program) or a pop-up
// menu opening keeps the control focused within its window.
bool IsRealFocusChange(const QFocusEvent& event);

// Writes the pending value of a control the focus is leaving. When the write
// fails, `onFailure` runs, the control takes the focus back and the failure
// goes to the error box; returns false then.
bool WriteLeavingFocus(QWidget& control, const std::function<void()>& write, const std::function<void()>& onFailure);

}  // namespace ui
