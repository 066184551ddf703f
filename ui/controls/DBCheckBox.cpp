#include "DBCheckBox.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "ControlBinding.h"
#include "data/fields/Fields.h"
#include "data/fields/Value.h"
#include "ui/Focus.h"
#include "ui/Guard.h"

namespace ui {

namespace {

bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

bool Matches(const QString& text, const QStringList& values) {
  for (const QString& value : values)
    if (QString::compare(text, value, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Every change of the check state, to and from grey (null) included.
void AnnounceCheckState(TDBCheckBox& box) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.checked = true;
  changed.checkStateMixed = true;
  QAccessibleStateChangeEvent event(&box, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

TDBCheckBox::TDBCheckBox(QWidget* parent, const std::string& name) : DataControl(parent, name) {
  setTristate(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt 6.7 replaced stateChanged by checkStateChanged (Debian 13 has 6.8, 12 has 6.4).
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  connect(this, &QCheckBox::checkStateChanged, this, [this] { AnnounceCheckState(*this); });
#else
  connect(this, &QCheckBox::stateChanged, this, [this] { AnnounceCheckState(*this); });
#endif
}

// Empty parts are kept, so the result has at least one entry: " Yes ;Y" gives "Yes" and "Y", while
// "Yes;" gives "Yes" and an empty value.
QStringList TDBCheckBox::SplitValues(const QString& values) {
  QStringList result;
  for (const QString& part : values.split(QLatin1Char(';'))) {
    qsizetype begin = 0, end = part.size();
    while (begin < end && IsTrimmed(part[begin])) ++begin;
    while (end > begin && IsTrimmed(part[end - 1])) --end;
    result << part.mid(begin, end - begin);
  }
  return result;
}

Qt::CheckState TDBCheckBox::StateOfText(const QString& text, const QStringList& checked, const QStringList& unchecked) {
  if (Matches(text, checked)) return Qt::Checked;
  if (Matches(text, unchecked)) return Qt::Unchecked;
  return Qt::PartiallyChecked;
}

void TDBCheckBox::SetValueChecked(const QString& values) {
  checkedValues_ = SplitValues(values);
  // The same field value may stand for another state under the new list, so the box is loaded
  // again.
  LoadFromField();
}

void TDBCheckBox::SetValueUnchecked(const QString& values) {
  uncheckedValues_ = SplitValues(values);
  LoadFromField();
}

bool TDBCheckBox::SetSetting(const std::string& name, const SettingValue& value) {
  if (SetControlSetting(*this, name, value) || SetDataFieldSetting(link_, name, value)) return true;
  std::string text;
  if (name == "Caption" && ReadString(value, text)) {
    setText(QString::fromStdString(text));
  } else if (name == "ValueChecked" && ReadString(value, text)) {
    SetValueChecked(QString::fromStdString(text));
  } else if (name == "ValueUnchecked" && ReadString(value, text)) {
    SetValueUnchecked(QString::fromStdString(text));
  } else {
    return false;
  }
  return true;
}

bool TDBCheckBox::SetReference(const std::string& name, data::TComponent* target) {
  return name == "DataSource" && BindDataSource(link_, target);
}

// Edges scaled by the measured text height leave the caption room in
// proportion, but the style's box and gap beside it do not grow with the
// font, so at a high density the caption's last letter was cut.
void TDBCheckBox::AfterScale() {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect caption = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  const QFontMetricsF metrics(font(), this);
  const qreal shown = std::max(metrics.horizontalAdvance(text()), metrics.boundingRect(text()).right());
  const int wanted = width() - caption.width() + static_cast<int>(std::ceil(shown));
  const int high = static_cast<int>(std::ceil(metrics.height()));
  if (width() < wanted || height() < high) resize(std::max(width(), wanted), std::max(height(), high));
}

void TDBCheckBox::LoadFromField() {
  const data::TField* field = link_.Field();
  Qt::CheckState state = Qt::Unchecked;
  if (field && field->IsNull()) {
    state = Qt::PartiallyChecked;
  } else if (field && field->DataType() == data::FieldType::Logical) {
    state = field->Value().asInteger() != 0 ? Qt::Checked : Qt::Unchecked;
  } else if (field) {
    state = StateOfText(QString::fromStdString(field->DisplayText()), checkedValues_, uncheckedValues_);
  }
  // Qt repaints the box on every setCheckState, even to the state it shows.
  if (state != checkState()) setCheckState(state);
  link_.SetModified(false);
}

void TDBCheckBox::WriteToField() {
  data::TField* field = link_.Field();
  if (!link_.Modified() || !field) return;
  const Qt::CheckState state = checkState();
  if (state == Qt::PartiallyChecked) {
    field->Clear();
  } else if (field->DataType() == data::FieldType::Logical) {
    field->SetValue(data::Value::integer(state == Qt::Checked ? 1 : 0));
  } else {
    const QStringList& values = state == Qt::Checked ? checkedValues_ : uncheckedValues_;
    // Only the first listed value is written: with "Yes;Y" both texts read as checked, but ticking
    // the box stores "Yes".
    field->SetText(values.value(0).toStdString());
  }
  // Reached only if the write did not throw, so a refused value stays pending for the next
  // attempt.
  link_.SetModified(false);
}

bool TDBCheckBox::RequestEdit() {
  if (!link_.Field() || !link_.CanModify()) return false;
  return link_.Edit();
}

// A click or Space: grey and unchecked become checked, checked unchecked;
// nothing changes unless the cursor is editing after the edit request.
void TDBCheckBox::nextCheckState() {
  Guarded([&] {
    if (!RequestEdit()) return;
    // The state is read after the edit request, so a reload during that request is taken into
    // account. Grey is never a result here; it comes only from loading.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    link_.SetModified(true);
  });
}

void TDBCheckBox::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    switch (event->key()) {
      case Qt::Key_Backspace:
        // Backspace puts the cursor into editing but leaves the state as it is.
        RequestEdit();
        return;
      case Qt::Key_Escape:
        // Escape drops an unwritten tick by showing the field's value again; the cursor's own edit
        // state is not touched here.
        LoadFromField();
        return;
      case Qt::Key_Up:
      case Qt::Key_Left:
        MoveFocusInTabOrder(this, false);
        return;
      case Qt::Key_Down:
      case Qt::Key_Right:
        MoveFocusInTabOrder(this, true);
        return;
      default:
        QCheckBox::keyPressEvent(event);
    }
  });
}

// A press counts only once the box is its window's focus control: when the
// control being left refuses its pending value and keeps the focus, the
// press is dropped and no click follows.
void TDBCheckBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && window()->focusWidget() != this) return;
  QCheckBox::mousePressEvent(event);
}

void TDBCheckBox::focusInEvent(QFocusEvent* event) {
  QCheckBox::focusInEvent(event);
  entered_ = true;
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  if (!entered_ || !IsRealFocusChange(*event)) return;
  // The flag is cleared only after a successful write. After a failure, or when just the window
  // was deactivated, it stays set, so the next real departure tries to write again.
  if (WriteLeavingFocus(*this, [this] { WriteToField(); }, [] {})) entered_ = false;
}

}  // namespace ui
