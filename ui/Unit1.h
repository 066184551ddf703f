// Unit1: the main window TForm1. Everything it holds and does comes from its
// stored description (Unit1.desc): its own settings, its 23 visual controls
// and 12 components. It has no event handlers of its own.
#pragma once

#include <QFont>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "data/base/Component.h"
#include "ui/Registry.h"

class QScrollArea;
class QTimer;

namespace data {
class TTable;
}

namespace ui {

class TForm1 : public QWidget, public Described {
  Q_OBJECT

 public:
  // Reads the stored description, scales to the screen density, then
  // finishes every component in stored order (the cursors open there).
  // A failure destroys everything made so far and propagates.
  explicit TForm1(QWidget* parent = nullptr);
  // Reads another description (tests); it must begin with a TForm1 entry.
  TForm1(const std::string& description, QWidget* parent);
  ~TForm1() override;

  // The components in stored order (the window itself not included).
  const std::vector<std::unique_ptr<Described>>& Components() const { return components_.items; }
  Described* FindComponent(const std::string& name) const;
  // Its table cursors, in stored order.
  std::vector<data::TTable*> Cursors() const;
  // The scrolled area that holds the visual controls.
  QWidget* ClientArea() const { return client_; }
  QScrollArea* ScrollArea() const { return scroll_; }
  // The visual controls that carry a TabOrder, in tab order.
  std::vector<QWidget*> ControlsInTabOrder() const;
  // The stored outer size, kept at every density.
  QSize StoredOuterSize() const { return outerSize_; }

  // Described: the window's own settings.
  data::TComponent& Component() override { return component_; }
  QWidget* Widget() override { return this; }
  bool SetSetting(const std::string& name, const SettingValue& value) override;

 protected:
  bool event(QEvent* event) override;

 private:
  // Visual controls go first (they unlink from their data sources), then the
  // other components in reverse stored order.
  struct Owned {
    std::vector<std::unique_ptr<Described>> items;
    ~Owned();
  };

  void Build(const std::string& description);
  bool SetFontSetting(const std::string& name, const SettingValue& value);
  void ScaleToDensity();
  void FitClientArea();
  void BuildTabChain();
  void FocusFirstTabStop();
  void TryFitFrame();

  data::TComponent component_{"Form1"};
  QScrollArea* scroll_ = nullptr;
  QWidget* client_ = nullptr;
  QFont font_;
  int fontHeight_ = -11;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  QSize outerSize_{605, 395};
  bool firstActivationDone_ = false;
  // The outer size is fitted once, when the window manager's frame is first
  // known; it is given up when something else resizes the window first.
  bool frameFitDone_ = false;
  QTimer* frameFitPoll_ = nullptr;
  Owned components_;
};

// The fallback family asked for when the stored font is not installed.
inline constexpr const char* kFallbackFontFamily = "DejaVu Sans";

// The text of the stored description of TForm1.
std::string Unit1Description();

}  // namespace ui

// The application's main window, set when the program creates it.
extern ui::TForm1* Form1;
