// Simple placeholders for the pane control kinds. They take the kinds'
// stored settings and show a plain widget at the stored place with the
// kind's tab-stop behaviour; a real class of the same name replaces them.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <set>

#include "data/Component.h"
#include "data/DataSource.h"
#include "ui/Focus.h"
#include "ui/Registry.h"

namespace ui {
namespace {

// One object is both the Qt widget W and the described component, so the reader can configure it
// and the window can place it without a separate wrapper. The two name sets decide which settings
// a kind accepts beyond the shared geometry and TabOrder.
template <class W>
class StandIn : public W, public Described {
 public:
  StandIn(QWidget* parent, const std::string& name, std::set<std::string> textSettings,
          std::set<std::string> references)
      : W(parent), component_(name), textSettings_(std::move(textSettings)), references_(std::move(references)) {}

  data::TComponent& Component() override { return component_; }
  // Not null, so the window counts this as a visual control when it scales, measures and orders
  // its controls.
  QWidget* Widget() override { return this; }
  bool SetSetting(const std::string& name, const SettingValue& value) override {
    // The text is checked for its kind and then dropped; nothing is bound to the named field.
    // Names outside the set go on to the shared control settings, which refuse what they do not
    // know.
    if (textSettings_.count(name)) return value.kind == SettingValue::Kind::String;
    return SetControlSetting(*this, name, value);
  }
  // The reader asks this first, so names in this set arrive through SetReference and not through
  // SetSetting.
  bool IsReference(const std::string& name) const override { return references_.count(name) > 0; }
  bool SetReference(const std::string& name, data::TComponent* target) override {
    // Only a data source is accepted, and the target is not kept. A null target fails the cast and
    // is refused too.
    return references_.count(name) && dynamic_cast<data::TDataSource*>(target);
  }

 private:
  data::TComponent component_;
  std::set<std::string> textSettings_;
  std::set<std::string> references_;
};

// The flag check box does not use the arrow keys: they move the focus.
class CheckBoxStandIn : public StandIn<QCheckBox> {
 public:
  using StandIn::StandIn;
  bool SetSetting(const std::string& name, const SettingValue& value) override {
    // A Caption of another kind falls through to the base, which does not know the name and
    // returns false, so the reader reports it.
    if (name == "Caption" && value.kind == SettingValue::Kind::String) {
      setText(QString::fromStdString(value.text));
      return true;
    }
    return StandIn::SetSetting(name, value);
  }

 protected:
  // The arrow cases return without calling the base, so QCheckBox does not act on those keys as
  // well. Up and Left go back, Down and Right go forward; other keys, such as Space, keep their
  // usual effect.
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Left: MoveFocusInTabOrder(this, false); return;
      case Qt::Key_Down:
      case Qt::Key_Right: MoveFocusInTabOrder(this, true); return;
      default: StandIn::keyPressEvent(event);
    }
  }
};

template <class W>
void Register(const char* className, std::set<std::string> texts, std::set<std::string> refs,
              std::function<void(W&)> setUp) {
  RegisterStandInClass(className, [=](QWidget* parent, const std::string& name) {
    // The factory runs long after this function has returned, so it captures the sets and setUp by
    // value and copies the sets into each control.
    auto control = std::make_unique<W>(parent, name, texts, refs);
    // Runs before the reader applies the first stored setting.
    setUp(*control);
    return std::unique_ptr<Described>(std::move(control));
  });
}

// The flag exists so that its initialiser runs the registrations at program start, before a
// description is read.
[[maybe_unused]] const bool registered = [] {
  Register<StandIn<QLineEdit>>("TDBEdit", {"DataField"}, {"DataSource"}, [](QLineEdit& w) {
    // The field shows no data here, so typing is blocked, yet it still takes the focus by Tab and
    // by click.
    w.setReadOnly(true);
    w.setFocusPolicy(Qt::StrongFocus);
  });
  Register<CheckBoxStandIn>("TDBCheckBox", {"DataField", "ValueChecked", "ValueUnchecked"},
                            {"DataSource"}, [](QCheckBox& w) { w.setFocusPolicy(Qt::StrongFocus); });
  // Not a tab stop, but it can take the focus.
  Register<StandIn<QFrame>>("TDBNavigator", {}, {"DataSource"}, [](QFrame& w) {
    w.setFrameShape(QFrame::Panel);
    w.setFrameShadow(QFrame::Raised);
    w.setFocusPolicy(Qt::ClickFocus);
  });
  // This kind has two references, and each must name a data source.
  Register<StandIn<QComboBox>>("TDBLookupComboBox", {"DataField", "KeyField", "ListField"},
                               {"DataSource", "ListSource"},
                               [](QComboBox& w) { w.setFocusPolicy(Qt::StrongFocus); });
  return true;
}();

}  // namespace
}  // namespace ui
