// A lookup box as assistive technology sees it: a combo box named by its
// label whose value (and read-only text) is the text it shows; while its
// drop-down list is open, that list is its child, a list of its rows with the
// highlighted row selected.
#pragma once

#include <QAccessibleWidget>
#include <vector>

#include "ui/accessibility/VirtualChildren.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/LookupList.h"

namespace ui {

class AccessibleLookupBox : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleLookupBox(TDBLookupComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // Actions: the widget's own, and opening or closing the list.
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

  // The shown text, read only; nothing in it can be selected or moved to.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override { return static_cast<int>(Box()->Text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  TDBLookupComboBox* Box() const { return static_cast<TDBLookupComboBox*>(widget()); }
};

class AccessibleLookupList : public QAccessibleWidget {
 public:
  explicit AccessibleLookupList(LookupList* list) : QAccessibleWidget(list, QAccessible::List) {}

  QAccessibleInterface* parent() const override;
  int childCount() const override { return List()->FilledRows(); }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* focusChild() const override { return child(List()->HighlightedRow()); }

 private:
  LookupList* List() const { return static_cast<LookupList*>(widget()); }

  // Each record has an interface of its own, whatever row shows it, so that
  // a step that scrolls the list moves the screen reader to another object;
  // each opening of the list makes them anew.
  mutable int opening_ = -1;               // the list's opening they belong to
  mutable std::vector<data::Value> keys_;  // record number -> key
  mutable VirtualChildren rows_;           // by record number
};

class AccessibleListRow : public VirtualChild {
 public:
  AccessibleListRow(LookupList* list, int record, data::Value key) : VirtualChild(list, record), key_(std::move(key)) {}
  // The row that shows the record now; -1 while it is scrolled out.
  int Row() const;

  QAccessible::Role role() const override { return QAccessible::ListItem; }
  // The name is the row's text; the description its place in the list,
  // "12 of 36", or "12" while the number of records is not known.
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QRect rect() const override;

 private:
  const LookupList* List() const { return static_cast<const LookupList*>(owner_.data()); }

  data::Value key_;
};

}  // namespace ui
