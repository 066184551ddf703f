#include "ui/Registry.h"

#include <QVariant>
#include <QWidget>
#include <map>

namespace ui {
namespace {

// A function-local map: a test may register a kind of its own from a static
// initialiser, whose order relative to this file is not fixed.
std::map<std::string, Factory>& Classes() {
  static std::map<std::string, Factory> classes;
  return classes;
}

}  // namespace

void RegisterClass(const std::string& className, Factory factory) { Classes()[className] = std::move(factory); }

const Factory* FindClass(const std::string& className) {
  const auto it = Classes().find(className);
  // The pointer stays valid when further classes are registered, since a std::map does not move
  // its elements.
  return it == Classes().end() ? nullptr : &it->second;
}

bool SetControlSetting(QWidget& widget, const std::string& name, const SettingValue& value) {
  if (value.kind != SettingValue::Kind::Integer) return false;
  const int v = static_cast<int>(value.integer);
  // Each call changes one edge or size of the current geometry, so the settings may come in any
  // order.
  QRect r = widget.geometry();
  if (name == "Left") {
    r.moveLeft(v);
  } else if (name == "Top") {
    r.moveTop(v);
  } else if (name == "Width") {
    if (v < 0) return false;
    r.setWidth(v);
  } else if (name == "Height") {
    if (v < 0) return false;
    r.setHeight(v);
  } else if (name == "TabOrder") {
    if (v < 0) return false;
    // Only stored on the widget; the geometry is untouched, hence the early return.
    widget.setProperty(kTabOrderProperty, v);
    return true;
  } else {
    return false;
  }
  widget.setGeometry(r);
  return true;
}

}  // namespace ui
