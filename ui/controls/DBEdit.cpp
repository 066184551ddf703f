#include "DBEdit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <functional>

#include "Beep.h"
#include "ControlBinding.h"
#include "data/fields/Fields.h"
#include "ui/Guard.h"

namespace ui {

namespace {

// Keys that change the text and so must first put the cursor into editing.
bool IsChangingKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete || event.matches(QKeySequence::Paste) ||
         event.matches(QKeySequence::Cut);
}

bool HasPrintableText(const QKeyEvent& event) {
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127;
}

constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool IsCharacterKey(const QKeyEvent& event) {
  return !(event.modifiers() & kCommandModifiers) && HasPrintableText(event);
}

// A character with Ctrl, Alt or Meta held that is none of the box's
// commands: no typed character, so it neither asks to edit nor is inserted.
bool IsCharacterWithCommandModifier(const QKeyEvent& event) {
  if (!(event.modifiers() & kCommandModifiers) || !HasPrintableText(event)) return false;
  for (QKeySequence::StandardKey command :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Undo,
        QKeySequence::Redo, QKeySequence::Deselect, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord}) {
    if (event.matches(command)) return false;
  }
  return true;
}

// Commands through which Qt's line edit changes its text without a typed
// character, Backspace or Delete: while browsing they are refused outright.
bool IsChangingCommand(const QKeyEvent& event) {
  for (QKeySequence::StandardKey command :
       {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord}) {
    if (event.matches(command)) return true;
  }
  return false;
}

// Qt draws no caret while a line edit holds a selection unless its style
// says so; a field edit entered by Tab selects its text and still shows its
// caret at the end of the selection.
class CaretWithSelectionStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_BlinkCursorWhenTextSelected) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QStyle* FieldEditStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new CaretWithSelectionStyle;
    style->setParent(qApp);  // lives as long as the application
  }
  return style;
}

}  // namespace

TDBEdit::TDBEdit(QWidget* parent, const std::string& name) : DataControl(parent, name) {
  setStyle(FieldEditStyle());
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!loading_) link_.SetModified(true);
  });
}

bool TDBEdit::SetSetting(const std::string& name, const SettingValue& value) {
  return SetControlSetting(*this, name, value) || SetDataFieldSetting(link_, name, value);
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
  control_.limitTaken_ = false;
  control_.setMaxLength(32767);
  control_.LoadFromField();
}

void TDBEdit::LoadFromField() {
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
    if (!entered_) alignment = AlignmentOf(field->Alignment()) | Qt::AlignVCenter;
  }
  loading_ = true;
  // Setting the same text again would lose the caret and the selection.
  if (text != this->text()) {
    // Another user's change keeps the caret and selection where they were.
    const data::TTable* table = link_.DataSet();
    const bool keep = entered_ && table && table->ShowingOthersChanges();
    const int caret = cursorPosition(), start = selectionStart(), length = selectionLength();
    setText(text);
    if (keep) {
      const int size = static_cast<int>(text.size());
      const int from = std::min(start, size), end = std::min(start + length, size);
      if (start >= 0 && end > from) {
        // The caret stays at the end of the selection it was at.
        if (caret == start) setSelection(end, from - end);
        else setSelection(from, end - from);
      } else {
        setCursorPosition(std::min(caret, size));
      }
    }
  }
  loading_ = false;
  // Without the focus the box shows the start of its text, not its end.
  // QLineEdit repaints on either call even when nothing changes.
  if (!entered_ && cursorPosition() != 0) setCursorPosition(0);
  if (alignment != this->alignment()) setAlignment(alignment);
  link_.SetModified(false);
  UpdateWritable();
}

void TDBEdit::WriteToField() {
  if (!link_.Modified() || !link_.Field()) return;
  link_.Field()->SetText(text().toStdString());
  link_.SetModified(false);
}

void TDBEdit::UpdateWritable() { writable_ = link_.Field() && link_.Editing() && link_.CanModify(); }

bool TDBEdit::RequestEdit() {
  if (!link_.Field() || !link_.CanModify()) return false;
  link_.Edit();
  UpdateWritable();
  return writable_;
}

// The box is never read-only for Qt, so it draws its caret in every state (a
// read-only line edit draws none). While the text may not change, each
// handler below refuses the events through which Qt would change it: moving
// the caret, selecting and copying work, nothing else does.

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
    LoadFromField();
    selectAll();
    event->accept();
    return;
  }
  if (IsCharacterKey(*event)) {
    if (RefuseCharacters(event->text()) || !RequestEdit()) {
      event->accept();
      return;
    }
  } else if (IsChangingKey(*event)) {
    if (!RequestEdit()) {
      event->accept();
      return;
    }
  } else if (IsCharacterWithCommandModifier(*event)) {
    event->ignore();
    return;
  } else if (!writable_ && IsChangingCommand(*event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TDBEdit::inputMethodEvent(QInputMethodEvent* event) {
  bool pass = writable_;
  if (!event->commitString().isEmpty())
    Guarded([&] {
      pass = false;
      pass = !RefuseCharacters(event->commitString()) && RequestEdit();
    });
  // Composing text or replacing some while browsing shows and changes nothing.
  if (pass) QLineEdit::inputMethodEvent(event);
  else event->ignore();
}

void TDBEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (writable_) QLineEdit::dragEnterEvent(event);
  else event->ignore();
}

void TDBEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (writable_) QLineEdit::dragMoveEvent(event);
  else event->ignore();
}

void TDBEdit::dropEvent(QDropEvent* event) {
  if (writable_) QLineEdit::dropEvent(event);
  else event->ignore();
}

void TDBEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection: not while browsing.
  if (event->button() == Qt::MiddleButton && !writable_) event->accept();
  else QLineEdit::mouseReleaseEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (entered_) return;  // focus came back after the window was inactive
  entered_ = true;
  Guarded([&] {
    LoadFromField();
    if (event->reason() != Qt::MouseFocusReason) selectAll();
  });
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!entered_ || !IsRealFocusChange(*event)) return;
  if (!WriteLeavingFocus(*this, [this] { WriteToField(); }, [this] { selectAll(); })) return;
  entered_ = false;
  Guarded([&] { LoadFromField(); });
}

namespace {

// The words of Qt's own line edit menu, in the language of Qt's installed
// translation; our English words (with their accelerators) where it has
// none.
QString QtText(const char* qtWords, const char* ours) {
  const QString translated = QCoreApplication::translate("QLineEdit", qtWords);
  return translated == QLatin1String(qtWords) ? QString::fromUtf8(ours) : translated;
}

}  // namespace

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
  add(QtText("&Undo", "&Undo"), changeable && isUndoAvailable(), true, [this] { undo(); });
  menu.addSeparator();
  add(QtText("Cu&t", "Cu&t"), changeable && selection, true, [this] { cut(); });
  add(QtText("&Copy", "&Copy"), selection, false, [this] { copy(); });
  add(QtText("&Paste", "&Paste"), changeable && !QApplication::clipboard()->text().isEmpty(), true,
      [this] { paste(); });
  add(QtText("Delete", "&Delete"), changeable && selection, true, [this] { del(); });
  menu.addSeparator();
  add(QtText("Select All", "Select &All"), !text().isEmpty(), false, [this] { selectAll(); });
  menu.exec(event->globalPos());
}

}  // namespace ui
