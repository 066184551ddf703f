#include "DBEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <functional>

#include "Beep.h"
#include "ControlBinding.h"
#include "data/Fields.h"
#include "ui/Guard.h"

namespace ui {

namespace {

const bool registered = (RegisterClass("TDBEdit",
                                       [](QWidget* parent, const std::string& name) {
                                         return std::make_unique<TDBEdit>(parent, name);
                                       }),
                         true);

Qt::Alignment ToQt(data::TAlignment alignment) {
  switch (alignment) {
    case data::TAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case data::TAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case data::TAlignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Keys that change the text and so must first put the cursor into editing.
bool IsChangingKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete ||
         event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut);
}

bool IsCharacterKey(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127;
}

}  // namespace

TDBEdit::TDBEdit(QWidget* parent, const std::string& name) : QLineEdit(parent), component_(name) {
  setObjectName(QString::fromStdString(name));
  setReadOnly(true);
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!loading_) link_.SetModified(true);
  });
}

bool TDBEdit::SetSetting(const std::string& name, const SettingValue& value) {
  if (SetControlSetting(*this, name, value)) return true;
  if (name == "DataField") {
    std::string field;
    if (!ReadString(value, field)) return false;
    link_.SetFieldName(field);
    return true;
  }
  return false;
}

bool TDBEdit::SetReference(const std::string& name, data::TComponent* target) {
  return name == "DataSource" && BindDataSource(link_, target);
}

int TDBEdit::FontHeight() const {
  constexpr int kBorderHeight = 1;  // the system's thin border, one pixel
  return QFontMetrics(font()).height() + 8 * kBorderHeight;
}

void TDBEdit::AfterScale() { resize(width(), FontHeight()); }

void TDBEdit::Link::ActiveChanged() {
  TFieldDataLink::ActiveChanged();  // looks the field up; may refuse
  edit_.limitTaken_ = false;
  edit_.setMaxLength(32767);
  edit_.LoadText();
}

void TDBEdit::Link::RecordChanged(data::TField* field) {
  if (!field || field == Field()) edit_.LoadText();
}

bool TDBEdit::Link::FocusControl(data::TField* field) {
  if (!field || field != Field() || !edit_.isVisible() || !edit_.isEnabled()) return false;
  edit_.setFocus(Qt::OtherFocusReason);
  return true;
}

void TDBEdit::LoadText() {
  data::TField* field = link_.Field();
  QString text;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  if (field) {
    if (field->IsStringKind() && !limitTaken_) {
      setMaxLength(field->Size() > 0 ? field->Size() : 32767);
      limitTaken_ = true;
    }
    const bool editText = entered_ && link_.CanModify();
    text = QString::fromStdString(editText ? field->EditText() : field->DisplayText());
    if (!entered_) alignment = ToQt(field->Alignment());
  }
  loading_ = true;
  // Setting the same text again would lose the caret and the selection.
  if (text != this->text()) setText(text);
  loading_ = false;
  // Without the focus the box shows the start of its text, not its end.
  if (!entered_) setCursorPosition(0);
  setAlignment(alignment);
  link_.SetModified(false);
  UpdateReadOnly();
}

void TDBEdit::WriteText() {
  if (!link_.Modified() || !link_.Field()) return;
  link_.Field()->SetText(text().toStdString());
  link_.SetModified(false);
}

void TDBEdit::UpdateReadOnly() {
  setReadOnly(!(link_.Field() && link_.Editing() && link_.CanModify()));
}

bool TDBEdit::RequestEdit() {
  if (!link_.Field() || !link_.CanModify()) return false;
  link_.Edit();
  UpdateReadOnly();
  return !isReadOnly();
}

bool TDBEdit::RefuseCharacters(const QString& text) {
  data::TField* field = link_.Field();
  if (!field) return false;
  for (char32_t c : text.toUcs4()) {
    if (c >= 32 && c != 127 && !field->IsValidChar(c)) {
      Beep();
      return true;
    }
  }
  return false;
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  Guarded([&] { HandleKey(event); });
}

void TDBEdit::HandleKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    LoadText();
    selectAll();
    event->accept();
    return;
  }
  if (IsCharacterKey(*event)) {
    if (RefuseCharacters(event->text()) || !RequestEdit()) {
      event->accept();
      return;
    }
  } else if (IsChangingKey(*event) && !RequestEdit()) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TDBEdit::inputMethodEvent(QInputMethodEvent* event) {
  bool pass = true;
  if (!event->commitString().isEmpty())
    Guarded([&] {
      pass = false;
      pass = !RefuseCharacters(event->commitString()) && RequestEdit();
    });
  if (pass) QLineEdit::inputMethodEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (entered_) return;  // focus came back after the window was inactive
  entered_ = true;
  Guarded([&] {
    LoadText();
    if (event->reason() != Qt::MouseFocusReason) selectAll();
  });
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!entered_ || !IsRealFocusChange(*event)) return;
  if (!WriteLeavingFocus(*this, [this] { WriteText(); }, [this] { selectAll(); })) return;
  entered_ = false;
  Guarded([&] { LoadText(); });
}

void TDBEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Our own menu: undo, cut, paste and delete first make the edit request,
  // as the keys do, so they are offered while the field could be changed.
  const bool changeable = link_.Field() && link_.CanModify();
  const bool selection = hasSelectedText();
  QMenu menu(this);
  auto add = [&](const QString& text, bool enabled, bool changes, std::function<void()> command) {
    QAction* action = menu.addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, command, changes] {
      Guarded([&] {
        if (!changes || RequestEdit()) command();
      });
    });
  };
  add(tr("&Undo"), changeable && isUndoAvailable(), true, [this] { undo(); });
  menu.addSeparator();
  add(tr("Cu&t"), changeable && selection, true, [this] { cut(); });
  add(tr("&Copy"), selection, false, [this] { copy(); });
  add(tr("&Paste"), changeable && !QApplication::clipboard()->text().isEmpty(), true,
      [this] { paste(); });
  add(tr("&Delete"), changeable && selection, true, [this] { del(); });
  menu.addSeparator();
  add(tr("Select &All"), !text().isEmpty(), false, [this] { selectAll(); });
  menu.exec(event->globalPos());
}

}  // namespace ui
