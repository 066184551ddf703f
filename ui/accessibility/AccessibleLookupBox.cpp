/*
 * Presents a lookup box, its drop-down list and that list's rows as three linked levels of
 * accessible objects. The box exposes the list as its one child only while it is open, and the
 * list makes row objects on request. A row object stands for a record's key rather than a screen
 * position, so it asks the list afresh where that key is shown before it reports text, state or
 * rectangle.
 */
#include "ui/accessibility/AccessibleLookupBox.h"

#include <algorithm>

#include "ui/Guard.h"

namespace ui {

QString AccessibleLookupBox::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return Box()->Text();
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleLookupBox::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.hasPopup = true;
  state.expandable = true;
  state.expanded = Box()->ListVisible();
  state.collapsed = !Box()->ListVisible();
  return state;
}

int AccessibleLookupBox::childCount() const { return Box()->ListVisible() ? 1 : 0; }

QAccessibleInterface* AccessibleLookupBox::child(int index) const {
  if (index != 0 || !Box()->ListVisible()) return nullptr;
  return QAccessible::queryAccessibleInterface(&Box()->List());
}

int AccessibleLookupBox::indexOfChild(const QAccessibleInterface* child) const {
  return child && Box()->ListVisible() && child->object() == &Box()->List() ? 0 : -1;
}

// Qt reaches the text methods through this cast; without it the box would offer no text interface.
void* AccessibleLookupBox::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QStringList AccessibleLookupBox::actionNames() const { return QAccessibleWidget::actionNames() << showMenuAction(); }

// Opening the list as a click on the box does: the box takes the focus first.
void AccessibleLookupBox::doAction(const QString& actionName) {
  if (actionName != showMenuAction()) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  TDBLookupComboBox* box = Box();
  Guarded([box] {
    if (box->ListVisible()) {
      box->CloseUp(false);
      return;
    }
    box->setFocus(Qt::OtherFocusReason);
    // The focus may be refused or move on during setFocus; the list then stays closed.
    if (box->hasFocus()) box->DropDown();
  });
}

QString AccessibleLookupBox::text(int startOffset, int endOffset) const {
  return Box()->Text().mid(startOffset, endOffset - startOffset);
}

// One run without attributes spans the whole text, whatever offset is asked about.
QString AccessibleLookupBox::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

QAccessibleInterface* AccessibleLookupList::parent() const {
  return QAccessible::queryAccessibleInterface(List()->parentWidget());
}

QAccessibleInterface* AccessibleLookupList::child(int index) const {
  // Both caches are cleared together, since a record number indexes keys_ and rows_ alike.
  if (opening_ != List()->Openings()) {
    opening_ = List()->Openings();
    rows_.Clear();
    keys_.clear();
  }
  const data::Value key = List()->RowKey(index);
  if (key.isNull()) return nullptr;
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  // Keys are numbered in the order first asked for: with three known, a new key becomes record 3,
  // while a known one keeps its number and so its interface after scrolling.
  const int record = static_cast<int>(found - keys_.begin());
  if (found == keys_.end()) keys_.push_back(key);
  return rows_.At(record, [&] { return new AccessibleListRow(List(), record, key); });
}

int AccessibleLookupList::indexOfChild(const QAccessibleInterface* child) const {
  const auto* row = dynamic_cast<const AccessibleListRow*>(child);
  return row && row->Owner() == List() ? row->Row() : -1;
}

int AccessibleListRow::Row() const { return owner_ ? List()->RowOfKey(key_) : -1; }

QString AccessibleListRow::text(QAccessible::Text t) const {
  const int row = Row();
  if (row < 0) return {};
  if (t == QAccessible::Name) return List()->RowText(row);
  if (t != QAccessible::Description) return {};
  const int position = List()->PositionOf(row);
  if (position <= 0) return {};
  if (List()->Count() < 0) return QString::number(position);
  return QStringLiteral("%1 of %2").arg(position).arg(List()->Count());
}

QAccessible::State AccessibleListRow::state() const {
  QAccessible::State state;
  const int row = Row();
  // A scrolled-out record is merely invisible; only a row without its owner is invalid.
  if (!owner_) {
    state.invalid = true;
    return state;
  }
  state.invisible = !List()->isVisible() || row < 0;
  state.selectable = !List()->ReadOnly();
  state.selected = row >= 0 && List()->HighlightedRow() == row;
  state.readOnly = List()->ReadOnly();
  return state;
}

QRect AccessibleListRow::rect() const {
  const int row = Row();
  if (row < 0) return {};
  const int height = List()->RowHeight();
  // In the list's own coordinates: with rows 20 high, row 2 starts 40 below the border.
  return OnScreen(
      {LookupList::kBorder, LookupList::kBorder + row * height, List()->width() - 2 * LookupList::kBorder, height});
}

}  // namespace ui
