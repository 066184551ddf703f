#include "DBLookupComboBox.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <exception>

#include "LookupList.h"
#include "data/base/Errors.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/Table.h"
#include "ui/Announce.h"
#include "ui/Guard.h"

namespace ui {

namespace {

// A typed character that takes part in the incremental search: one
// printable character (the control characters below 32 are keys). With Ctrl,
// Alt or Meta held the key is a command, not a typed character.
bool IsSearchCharacter(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const auto codes = event.text().toUcs4();
  return codes.size() == 1 && codes[0] >= 32 && QChar::isPrint(codes[0]);
}

// Frame of the box on each side, and the gap between text line and frame.
constexpr int kFrame = 2;

// A field of the list cursor, or the failure naming the box and the field.
const data::TField* RequireField(const data::TTable& table, const std::string& name, const data::TComponent& box) {
  const data::TField* field = table.FindField(name);
  if (!field) {
    data::raise(data::EDatabaseError(&box, data::Format("Field '%s' not found", name.c_str())));
  }
  return field;
}

}  // namespace

bool TDBLookupComboBox::DataLink::Lookup(int& field, data::TTable*& list) const {
  if (!control_.ListActive() || Field() == nullptr) return false;
  field = Field()->Index();
  list = control_.ListTable();
  return true;
}

bool TDBLookupComboBox::DataLink::FocusControl(data::TField* field) {
  if (field == nullptr || field != Field()) return false;
  if (control_.isEnabled() && control_.isVisible()) control_.setFocus(Qt::OtherFocusReason);
  return true;
}

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, const std::string& name)
    : DataControl(parent, name), list_(new LookupList(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setBackgroundRole(QPalette::Base);
  list_->closeRequested = [this](bool accept) { CloseUp(accept); };
}

// ---- settings -------------------------------------------------------------

void TDBLookupComboBox::SetDataSource(data::TDataSource* source) { dataLink_.SetDataSource(source); }
void TDBLookupComboBox::SetListSource(data::TDataSource* source) { listLink_.SetDataSource(source); }
data::TDataSource* TDBLookupComboBox::DataSource() const { return dataLink_.DataSource(); }
data::TDataSource* TDBLookupComboBox::ListSource() const { return listLink_.DataSource(); }

void TDBLookupComboBox::SetDataField(const std::string& name) { dataLink_.SetFieldName(name); }

void TDBLookupComboBox::SetKeyField(const std::string& name) {
  keyFieldName_ = name;
  if (listLink_.Active()) ListActiveChanged();
}

void TDBLookupComboBox::SetListField(const std::string& name) {
  listFieldName_ = name;
  if (listLink_.Active()) ListActiveChanged();
}

bool TDBLookupComboBox::SetSetting(const std::string& name, const SettingValue& value) {
  if (SetControlSetting(*this, name, value) || SetDataFieldSetting(dataLink_, name, value)) return true;
  std::string field;
  if (name == "KeyField" && ReadString(value, field)) {
    SetKeyField(field);
  } else if (name == "ListField" && ReadString(value, field)) {
    SetListField(field);
  } else {
    return false;
  }
  return true;
}

bool TDBLookupComboBox::IsReference(const std::string& name) const {
  return name == "DataSource" || name == "ListSource";
}

bool TDBLookupComboBox::SetReference(const std::string& name, data::TComponent* target) {
  auto* source = dynamic_cast<data::TDataSource*>(target);
  if (!source || !IsReference(name)) return false;
  if (name == "DataSource") SetDataSource(source);
  else SetListSource(source);
  return true;
}

void TDBLookupComboBox::AfterScale() {
  // One text line, the frame, and 4 pixels: 21 with the 11-pixel font.
  resize(width(), fontMetrics().height() + 2 * kFrame + 4);
}

QSize TDBLookupComboBox::sizeHint() const { return {145, fontMetrics().height() + 2 * kFrame + 4}; }

void TDBLookupComboBox::SetClock(LookupSearchText::Clock clock) {
  search_.SetClock(clock);
  list_->Search().SetClock(std::move(clock));
}

// ---- value and shown text -------------------------------------------------

bool TDBLookupComboBox::ListActive() const {
  return listLink_.Active() && keyField_ != nullptr && listField_ != nullptr;
}

data::TTable* TDBLookupComboBox::ListTable() const { return listLink_.DataSet(); }

bool TDBLookupComboBox::CanModify() const { return ListActive() && dataLink_.CanModify(); }

void TDBLookupComboBox::LoadFromField() {
  const data::TField* field = dataLink_.Active() ? dataLink_.Field() : nullptr;
  data::Value value = field ? field->Value() : data::Value();
  // An unchanged value is neither taken over nor looked up again, so the
  // shown text stays as found at the last lookup.
  if (value == value_) return;
  value_ = std::move(value);
  const QString before = text_;
  LookUp(true);
  update();
  AnnounceShownText(before);
}

void TDBLookupComboBox::ListActiveChanged() {
  keyField_ = listField_ = nullptr;
  if (listLink_.Active()) {
    const data::TField* key = RequireField(*ListTable(), keyFieldName_, component_);
    const data::TField* list = RequireField(*ListTable(), listFieldName_, component_);
    keyField_ = key;
    listField_ = list;
    // The list has just been read: a later failure is a new outage.
    LookupReadSucceeded();
  } else if (listOpen_) {
    CloseUp(false);
  }
  const QString before = text_;
  LookUp(false);
  update();
  AnnounceShownText(before);
}

void TDBLookupComboBox::ListChangedByOthers(const data::Changes& changes) {
  if (!ListActive()) return;
  data::TTable& list = *ListTable();
  // A value no row matched may match one now; which row that would be is
  // not known before the search.
  const bool shownConcerned = !value_.isNull() && (shownRow_.empty() || list.Concerns(changes, shownRow_));
  const bool listConcerned = listOpen_ && list.ConcernsWindow(changes);
  if (shownConcerned) {
    const QString before = text_;
    // The list cursor re-read its own record already: where that is still
    // the row shown, with the same key, it is the answer the search would give.
    if (!shownRow_.empty() && list.CurrentIdentity() == shownRow_ && keyField_->Value() == value_) {
      text_ = QString::fromStdString(listField_->DisplayText());
      alignment_ = listField_->Alignment();
    } else {
      LookUp(false);
    }
    if (text_ != before) update();
    AnnounceShownText(before);
  }
  if (listOpen_ && (listConcerned || shownConcerned)) list_->ReadShownRowsAgain();
}

bool TDBLookupComboBox::TakeLookedUp(bool& found) {
  const data::TTable* data = dataLink_.DataSet();
  const data::TField* field = dataLink_.Field();
  const data::LookupRow* row = data && field ? data->LookedUp(field->Index(), *ListTable()) : nullptr;
  if (!row) return false;
  // Read with the record: the server answered this lookup.
  LookupReadSucceeded();
  found = row->found;
  if (!found) return true;
  // The list cursor goes to that row, as the search would have moved it.
  try {
    ListTable()->ShowLookedUp(*row);
  } catch (const std::exception&) {
    found = false;
  }
  return true;
}

void TDBLookupComboBox::LookUp(bool withRecord) {
  text_.clear();
  shownRow_.clear();
  alignment_ = data::TAlignment::Left;
  if (!ListActive() || value_.isNull()) return;
  bool found = false;
  if (!(withRecord && TakeLookedUp(found))) found = LocateQuietly(*ListTable(), value_);
  if (!found) return;
  shownRow_ = ListTable()->CurrentIdentity();
  text_ = QString::fromStdString(listField_->DisplayText());
  alignment_ = listField_->Alignment();
}

// ---- choosing -------------------------------------------------------------

void TDBLookupComboBox::Choose(data::Value key) {
  // The edit request; the key is written only when the data cursor is then
  // editing or inserting. The field's change notice updates value and text.
  // The key is a copy: the edit request may move the list cursor.
  if (dataLink_.Edit() && dataLink_.Field()) dataLink_.Field()->SetValue(key);
  update();
}

void TDBLookupComboBox::StepClosed(int delta) {
  if (!ListActive()) return;
  data::TTable* table = ListTable();
  if (LocateQuietly(*table, value_)) table->MoveBy(delta);
  else table->First();
  // No test of CanModify first: a refused edit request reaches the error box.
  Choose(keyField_->Value());
}

void TDBLookupComboBox::Search(const QString& character) {
  if (!listField_ || !listField_->IsStringKind() || !CanModify()) return;
  LookupSearchText& search = listOpen_ ? list_->Search() : search_;
  if (!search.BeginCharacter()) return;  // full: the character is dropped
  bool found = false;
  try {
    // In the open list, the rows around the record found come with it.
    found = ListTable()->LocatePrefix(*listField_, search.Extended(character).toStdString(),
                                      listOpen_ ? LookupList::kWindowReach : 0);
  } catch (const std::exception&) {
    // The engine's failure (the server out of reach) is reported and the
    // letter dropped; any other is ignored, the letter taken as if found.
    if (!ReportLookupFailure(std::current_exception())) search.Append(character);
    return;
  }
  LookupReadSucceeded();
  if (!found) return;  // dropped: the next letter extends the text before it
  if (listOpen_) list_->HighlightCurrent();
  else Choose(keyField_->Value());
  search.Append(character);
}

// ---- the drop-down list ---------------------------------------------------

void TDBLookupComboBox::DropDown() {
  if (listOpen_ || !ListActive()) return;
  list_->setFont(font());
  list_->setPalette(palette());
  list_->resize(width(), list_->height());
  list_->Prepare({ListTable(), keyField_, listField_}, value_, !CanModify());
  listOpen_ = true;
  qApp->installEventFilter(this);
  list_->PopUp(QRect(mapToGlobal(QPoint(0, 0)), size()));
  update();
  AnnounceHighlight();
}

void TDBLookupComboBox::CloseUp(bool accept) {
  if (!listOpen_) return;
  listOpen_ = false;
  qApp->removeEventFilter(this);
  if (QWidget::mouseGrabber() == this) releaseMouse();
  list_->Conceal();
  pressed_ = listTookPress_ = buttonDown_ = false;
  update();
  AnnounceHighlight();
  search_.Clear();
  if (accept && CanModify()) Choose(list_->Highlight());
}

bool TDBLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (!listOpen_ || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
  auto* target = static_cast<QWidget*>(watched);
  const auto type = event->type();
  // While the list is open, a left press anywhere else in the program (another
  // control, the window's surface or its frame) closes it without acceptance.
  const bool pressElsewhere = (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
                              static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && target != this &&
                              target != list_ && !list_->isAncestorOf(target);
  // The list is a window of its own, placed under the box: it closes too when
  // the box leaves that place (the window moved or resized, the content
  // scrolled) and when the window loses activation.
  const bool boxMoves = (type == QEvent::Move || type == QEvent::Resize) && target->isAncestorOf(this);
  const bool deactivated = type == QEvent::WindowDeactivate && target == window();
  if (pressElsewhere || boxMoves || deactivated) Guarded([&] { CloseUp(false); });
  return QWidget::eventFilter(watched, event);
}

// ---- what a screen reader hears ------------------------------------------

void TDBLookupComboBox::AnnounceShownText(const QString& before) {
  if (!QAccessible::isActive() || text_ == before) return;
  QAccessibleValueChangeEvent value(this, text_);
  QAccessible::updateAccessibility(&value);
  QAccessibleTextUpdateEvent text(this, 0, before, text_);
  QAccessible::updateAccessibility(&text);
  // A screen reader does not read a focused combo box's new value by
  // itself; with the list closed, the box is announced anew.
  if (hasFocus() && !listOpen_) AnnounceFocusAnew(*this);
}

void TDBLookupComboBox::AnnounceHighlight() {
  if (!QAccessible::isActive()) return;
  if (!listOpen_) {
    if (announcedRow_ == kClosed) return;
    announcedRow_ = kClosed;
    announcedKeys_.clear();
    if (hasFocus()) Announce(*this, QAccessible::Focus);
    return;
  }
  const bool opened = announcedRow_ == kClosed;
  std::vector<data::Value> keys;
  for (int row = 0; row < list_->FilledRows(); ++row) keys.push_back(list_->RowKey(row));
  if (!opened && keys != announcedKeys_) Announce(*list_, QAccessible::ObjectReorder);
  announcedKeys_ = keys;
  const int row = list_->HighlightedRow();
  const data::Value key = list_->RowKey(row);
  if (!opened && row == announcedRow_ && key == announcedKey_) return;
  announcedRow_ = row;
  announcedKey_ = key;
  if (row < 0) {
    Announce(*list_, QAccessible::Focus);
    return;
  }
  if (key.isNull()) return;  // a row without a record has no object
  Announce(*list_, QAccessible::Selection, row);
  Announce(*list_, QAccessible::Focus, row);
}

// ---- keyboard -------------------------------------------------------------

bool TDBLookupComboBox::event(QEvent* event) {
  // While the list is open, Enter and Escape belong to the box alone.
  if (event->type() == QEvent::ShortcutOverride && listOpen_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event) {
  Guarded([&] { HandleKey(event); });
  AnnounceHighlight();
}

bool TDBLookupComboBox::HandleListKey(int key, bool alt) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CloseUp(true);
      return true;
    case Qt::Key_Escape:
      CloseUp(false);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (alt) CloseUp(true);
      else list_->Step(key == Qt::Key_Down ? 1 : -1);
      return true;
    case Qt::Key_Left:
      list_->Step(-1);
      return true;
    case Qt::Key_Right:
      list_->Step(1);
      return true;
    case Qt::Key_PageUp:
      list_->PageStep(-1);
      return true;
    case Qt::Key_PageDown:
      list_->PageStep(1);
      return true;
    case Qt::Key_Home:
      list_->HighlightEnd(false);
      return true;
    case Qt::Key_End:
      list_->HighlightEnd(true);
      return true;
    case Qt::Key_Backspace:
      list_->Search().Clear();
      return true;
    default:
      return false;
  }
}

void TDBLookupComboBox::HandleKey(QKeyEvent* event) {
  const int key = event->key();
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (listOpen_) {
    if (HandleListKey(key, alt)) return;
  } else {
    switch (key) {
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (alt) DropDown();
        else StepClosed(key == Qt::Key_Down ? 1 : -1);
        return;
      case Qt::Key_Backspace:
      case Qt::Key_Escape:
        search_.Clear();
        return;
      default:
        break;
    }
  }
  if (IsSearchCharacter(*event)) Search(event->text());
}

// ---- mouse ----------------------------------------------------------------

void TDBLookupComboBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Guarded([&] {
    // The press has already given the box the focus, unless the control
    // being left refused its pending value and kept it (and reported that
    // once). The window itself need not be active yet: no window manager
    // may be there to activate it.
    if (window()->focusWidget() != this) return;
    if (listOpen_) {
      CloseUp(false);
      return;
    }
    DropDown();
    if (!listOpen_) return;
    pressed_ = true;
    listTookPress_ = false;
    buttonDown_ = ButtonRect().contains(event->position().toPoint());
    update();
  });
}

void TDBLookupComboBox::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  Guarded([&] {
    const QPoint global = event->globalPosition().toPoint();
    if (listOpen_ && (listTookPress_ || list_->ContainsGlobal(global))) {
      listTookPress_ = true;  // the list takes the press over
      list_->Track(global);
    }
    const bool down = !listTookPress_ && ButtonRect().contains(event->position().toPoint());
    if (down != buttonDown_) {
      buttonDown_ = down;
      update();
    }
  });
}

void TDBLookupComboBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  Guarded([&] {
    pressed_ = buttonDown_ = false;
    update();
    if (listOpen_ && listTookPress_) {
      listTookPress_ = false;
      list_->EndTracking(event->globalPosition().toPoint());
    }
  });
}

// ---- focus and drawing ----------------------------------------------------

void TDBLookupComboBox::focusInEvent(QFocusEvent* event) {
  search_.Clear();
  update();
  QWidget::focusInEvent(event);
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* event) {
  Guarded([&] { CloseUp(false); });
  update();
  QWidget::focusOutEvent(event);
}

QRect TDBLookupComboBox::ButtonRect() const {
  const QRect inner = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {inner.right() - extent + 1, inner.top(), extent, inner.height()};
}

void TDBLookupComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = kFrame;
  frame.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

  const QRect button = ButtonRect();
  const QRect inner = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const QRect textArea(inner.left(), inner.top(), button.left() - inner.left(), inner.height());
  const bool selected = hasFocus() && !listOpen_;
  if (selected) painter.fillRect(textArea, palette().color(QPalette::Highlight));
  painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(textArea.adjusted(1, 0, -1, 0), AlignmentOf(alignment_) | Qt::AlignVCenter, text_);

  QStyleOptionButton look;
  look.initFrom(this);
  look.rect = button;
  if (!ListActive()) look.state &= ~QStyle::State_Enabled;
  look.state |= buttonDown_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &look, &painter, this);
  QStyleOption arrow = look;
  arrow.rect = button.adjusted(3, 3, -3, -3);
  if (buttonDown_) arrow.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

}  // namespace ui
