// TDBCheckBox: a three-state check box bound to one field. Checked and
// unchecked stand for the values listed in ValueChecked and ValueUnchecked
// (or true and false of a Boolean field); a null or unknown value shows grey.
#pragma once

#include <QCheckBox>
#include <QStringList>
#include <string>

#include "ControlBinding.h"

namespace ui {

class TDBCheckBox : public DataControl<QCheckBox> {
  Q_OBJECT

 public:
  TDBCheckBox(QWidget* parent, const std::string& name);

  bool SetSetting(const std::string& name, const SettingValue& value) override;
  bool SetReference(const std::string& name, data::TComponent* target) override;
  // After the density scaling: grows, never shrinks, to show its caption whole.
  void AfterScale() override;

  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  // Lists of values separated by ";".
  void SetValueChecked(const QString& values);
  void SetValueUnchecked(const QString& values);
  bool Modified() const { return link_.Modified(); }

  // The state a field's text stands for under these lists.
  static Qt::CheckState StateOfText(const QString& text, const QStringList& checked, const QStringList& unchecked);
  // Splits at ";" and trims spaces and control characters from each value.
  static QStringList SplitValues(const QString& values);

 protected:
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class FieldLink<TDBCheckBox>;

  void LoadFromField();
  void WriteToField();
  // The edit request; true when the cursor is now in edit or insert state.
  bool RequestEdit();

  FieldLink<TDBCheckBox> link_{*this};
  QStringList checkedValues_{QStringLiteral("True")};
  QStringList uncheckedValues_{QStringLiteral("False")};
  bool entered_ = false;
};

}  // namespace ui
