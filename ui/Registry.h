// Creating components from the stored window description.
//
// Each class name of the description maps to a factory. A created component
// receives its stored settings one by one, by name, in stored order; settings
// that name another component (DataSource, DataSet, ListSource) are
// references, handed over once every component of the description exists.
// After the references, the final pass calls Loaded() in stored order.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace data {
class TComponent;
}

namespace ui {

struct SettingValue {
  enum class Kind { Integer, String, Boolean, Identifier };
  Kind kind = Kind::Integer;
  long long integer = 0;
  std::string text;  // String (already decoded to UTF-8) or Identifier
  bool boolean = false;
};

class Described {
 public:
  virtual ~Described() = default;
  // The component itself (its Name is the stored name).
  virtual data::TComponent& Component() = 0;
  // The widget of a visual control, null for non-visual components.
  virtual QWidget* Widget() { return nullptr; }
  // A plain setting; false when the name is unknown or the value is of the
  // wrong kind (the reader then fails naming both).
  virtual bool SetSetting(const std::string& name, const SettingValue& value) = 0;
  // Whether `name` is a reference setting of this class.
  virtual bool IsReference(const std::string& /*name*/) const { return false; }
  // Resolves a reference; false when the target is of the wrong kind.
  virtual bool SetReference(const std::string& /*name*/, data::TComponent* /*target*/) { return false; }
  // After the window's density scaling moved and sized the control: kinds
  // that size themselves by their font (labels, field edits, lookup boxes,
  // record navigators trimming their width) do it here.
  virtual void AfterScale() {}
  // The final pass (a cursor stored as active opens here).
  virtual void Loaded() {}
};

// parent: the window for visual controls (their parent widget), name: stored name.
using Factory = std::function<std::unique_ptr<Described>(QWidget* parent, const std::string& name)>;

// A later registration of the same name replaces the earlier one.
void RegisterClass(const std::string& className, Factory factory);

// Registers the kinds the program's descriptions name (TTable, TDataSource,
// TLabel and the data-aware controls) and installs the accessible interfaces
// of the controls (ui/BuiltInComponents.cpp). Every program that shows the
// window calls it at start-up, before its first window; later calls do
// nothing.
void RegisterBuiltInComponents();

// Registers a kind whose constructor takes (parent, stored name):
//   RegisterControl<TDBEdit>("TDBEdit");
template <class Control>
bool RegisterControl(const std::string& className) {
  RegisterClass(className, [](QWidget* parent, const std::string& name) -> std::unique_ptr<Described> {
    return std::make_unique<Control>(parent, name);
  });
  return true;
}

// Null when the class is unknown.
const Factory* FindClass(const std::string& className);

// The widget property in which SetControlSetting keeps a control's TabOrder
// (the window builds its tab chain from it).
inline constexpr const char* kTabOrderProperty = "TabOrder";

// Handles the settings every visual control shares: Left, Top, Width, Height
// (stored 96-dpi geometry) and TabOrder. True when `name` was one of them.
bool SetControlSetting(QWidget& widget, const std::string& name, const SettingValue& value);

}  // namespace ui
