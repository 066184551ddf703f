/*
 * Turns a navigator key pressed in a control into a press of the record navigator that shares the
 * control's data source. One event filter, installed on the widgets of the window, does this. Pane
 * membership is stored nowhere: it is worked out from the data source's links at each call, so a
 * changed binding counts from the next key press. The same test collects a navigator's controls,
 * whose labels become its accessible name.
 */
#include "ui/NavigatorCommands.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStringList>
#include <algorithm>

#include "ui/Unit1.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/DBNavigator.h"
#include "ui/controls/NavigatorKeys.h"

namespace ui {

namespace {

// Compares addresses, not names; links that are not field links do not count.
bool BoundTo(const data::TDataSource& source, const data::TComponent& control) {
  for (const data::TDataLink* link : source.Links()) {
    const auto* field = dynamic_cast<const data::TFieldDataLink*>(link);
    if (field && field->Owner() == &control) return true;
  }
  return false;
}

class NavigatorCommands : public QObject {
 public:
  explicit NavigatorCommands(TForm1& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // False lets the event go on to the control, true keeps it from getting there.
    if (event->type() != QEvent::KeyPress) return false;
    // Most keys are typing: they are told apart before any control is looked at.
    const int button = NavigatorButtonForKey(*static_cast<QKeyEvent*>(event));
    if (button < 0) return false;
    // The cast holds because InstallNavigatorCommands puts the filter on widgets only.
    auto* control = static_cast<QWidget*>(watched);
    if (auto* box = dynamic_cast<TDBLookupComboBox*>(control); box && box->ListVisible()) return false;
    TDBNavigator* navigator = NavigatorOfPane(form_, control);
    if (!navigator) return false;
    navigator->PressByKey(button);
    return true;
  }

 private:
  TForm1& form_;
};

}  // namespace

TDBNavigator* NavigatorOfPane(const TForm1& form, const QWidget* control) {
  if (auto* navigator = qobject_cast<TDBNavigator*>(const_cast<QWidget*>(control))) return navigator;
  const auto* described = dynamic_cast<const Described*>(control);
  if (!described) return nullptr;
  const data::TComponent& component = const_cast<Described*>(described)->Component();
  for (const auto& c : form.Components()) {
    auto* navigator = dynamic_cast<TDBNavigator*>(c.get());
    // With two navigators on one source, the first in Components() wins.
    if (navigator && navigator->DataSource() && BoundTo(*navigator->DataSource(), component)) return navigator;
  }
  return nullptr;
}

std::vector<QWidget*> ControlsOfPane(const TDBNavigator& navigator) {
  std::vector<QWidget*> controls;
  const data::TDataSource* source = navigator.DataSource();
  QWidget* parent = navigator.parentWidget();
  if (!source || !parent) return controls;
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    auto* described = dynamic_cast<Described*>(w);
    if (w != &navigator && described && BoundTo(*source, described->Component())) controls.push_back(w);
  }
  // Tops are compared exactly: a control at y 100, x 50 comes before one at y 101, x 10.
  std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  return controls;
}

void NameNavigatorsByPanes(TForm1& form) {
  for (const auto& c : form.Components()) {
    auto* navigator = dynamic_cast<TDBNavigator*>(c.get());
    // A name set earlier is kept.
    if (!navigator || !navigator->accessibleName().isEmpty()) continue;
    QStringList names;
    for (const QWidget* w : ControlsOfPane(*navigator))
      if (!w->accessibleName().isEmpty()) names << w->accessibleName();
    navigator->setAccessibleName(names.join(QStringLiteral(", ")));
  }
}

void InstallNavigatorCommands(TForm1& form) {
  // The form owns the filter as its QObject parent, so nothing deletes it here.
  auto* commands = new NavigatorCommands(form);
  for (const auto& c : form.Components()) {
    if (QWidget* w = c->Widget()) w->installEventFilter(commands);
  }
}

}  // namespace ui
