// TLabel: a line of static text on the window colour, sized to its text.
#pragma once

#include <QLabel>

#include "data/base/Component.h"
#include "ui/Registry.h"

namespace ui {

class TLabel : public QLabel, public Described {
 public:
  TLabel(QWidget* parent, const std::string& name);

  data::TComponent& Component() override { return component_; }
  QWidget* Widget() override { return this; }
  bool SetSetting(const std::string& name, const SettingValue& value) override;
  void AfterScale() override { FitToText(); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitToText();
  data::TComponent component_;
};

}  // namespace ui
