// The kinds of component the program's window descriptions name, and the
// accessible interfaces of those that draw themselves. Adding a kind is one
// line here.
#include "ui/DataComponents.h"
#include "ui/Label.h"
#include "ui/Registry.h"
#include "ui/accessibility/AccessibleFactory.h"
#include "ui/controls/DBCheckBox.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/DBNavigator.h"

namespace ui {

void RegisterBuiltInComponents() {
  // Once per process: a kind a caller registered afterwards under the same
  // name stays registered.
  [[maybe_unused]] static const bool registered = [] {
    RegisterClass("TTable", [](QWidget*, const std::string& name) { return MakeTableComponent(name); });
    RegisterClass("TDataSource", [](QWidget*, const std::string& name) { return MakeDataSourceComponent(name); });
    RegisterControl<TLabel>("TLabel");
    RegisterControl<TDBEdit>("TDBEdit");
    RegisterControl<TDBCheckBox>("TDBCheckBox");
    RegisterControl<TDBLookupComboBox>("TDBLookupComboBox");
    RegisterControl<TDBNavigator>("TDBNavigator");
    InstallAccessibleInterfaces();
    return true;
  }();
}

}  // namespace ui
