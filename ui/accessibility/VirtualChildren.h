// Parts that a control draws itself (a record navigator's buttons, the rows
// of a lookup list) have no widget of their own. Assistive technology still
// sees each as an object: an interface per part, registered under an id of
// its own and removed together with the control's interface.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

namespace ui {

// The common part of such an interface: the owning control and the part's
// index. It has no children and takes no text.
class VirtualChild : public QAccessibleInterface {
 public:
  VirtualChild(QWidget* owner, int index) : owner_(owner), index_(index) {}

  bool isValid() const override { return !owner_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  int Index() const { return index_; }
  const QWidget* Owner() const { return owner_; }

 protected:
  // A rectangle of the owner in screen coordinates.
  QRect OnScreen(const QRect& local) const;

  QPointer<QWidget> owner_;
  int index_;
};

// The interfaces of one control's parts, made when first asked for.
class VirtualChildren {
 public:
  VirtualChildren() = default;
  VirtualChildren(const VirtualChildren&) = delete;
  VirtualChildren& operator=(const VirtualChildren&) = delete;
  ~VirtualChildren();

  // The interface of part `index`; `make` creates it the first time, and
  // again once the part's interface was dropped (ui::ForgetPart).
  QAccessibleInterface* At(int index, const std::function<VirtualChild*()>& make);
  // Drops every part's interface.
  void Clear();
  // The index of a part's interface, -1 for another interface.
  static int IndexOf(const QAccessibleInterface* child, const QWidget* owner);

 private:
  std::map<int, QAccessible::Id> ids_;
};

}  // namespace ui
