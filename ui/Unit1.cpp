#include "ui/Unit1.h"

#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "data/cursor/OpeningTogether.h"
#include "data/cursor/Table.h"
#include "ui/ChangeWatcher.h"
#include "ui/ClientScrollArea.h"
#include "ui/DescriptionReader.h"
#include "ui/NavigatorCommands.h"
#include "ui/ReadAheadTimer.h"
#include "ui/Scaling.h"
#include "ui/accessibility/ControlLabels.h"

ui::TForm1* Form1 = nullptr;

static void InitUnit1Resources() { Q_INIT_RESOURCE(Unit1); }

namespace ui {
namespace {

// System colour names of the description and the palette roles that hold them.
const std::map<std::string, QPalette::ColorRole>& SystemColours() {
  static const std::map<std::string, QPalette::ColorRole> colours = {
      {"clBtnFace", QPalette::Button},      {"clBtnText", QPalette::ButtonText},
      {"clWindow", QPalette::Base},         {"clWindowText", QPalette::WindowText},
      {"clHighlight", QPalette::Highlight}, {"clHighlightText", QPalette::HighlightedText},
  };
  return colours;
}

// Gives the widget's `target` role the system colour that a stored colour
// name stands for; false for a name that is none of them.
bool SetColour(QWidget& widget, QPalette::ColorRole target, const SettingValue& value) {
  if (value.kind != SettingValue::Kind::Identifier) return false;
  const auto it = SystemColours().find(value.text);
  if (it == SystemColours().end()) return false;
  QPalette p = widget.palette();
  p.setColor(target, p.color(it->second));
  widget.setPalette(p);
  return true;
}

bool IsPositive(const SettingValue& value) {
  return value.kind == SettingValue::Kind::Integer && value.integer > 0 && value.integer < 10000;
}

}  // namespace

std::string Unit1Description() {
  InitUnit1Resources();
  QFile file(":/ui/Unit1.desc");
  if (!file.open(QIODevice::ReadOnly)) data::raise(EReadError("Resource Unit1.desc not found"));
  return file.readAll().toStdString();
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) { Build(Unit1Description()); }

TForm1::TForm1(const std::string& description, QWidget* parent) : QWidget(parent) { Build(description); }

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

TForm1::Owned::~Owned() {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if ((*it)->Widget()) it->reset();
  }
  while (!items.empty()) items.pop_back();
}

void TForm1::Build(const std::string& description) {
  // The controls sit at fixed places in a scrolled client area, which shows
  // scroll bars whenever it is smaller than the area the controls cover.
  scroll_ = new ClientScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  client_ = new QWidget;
  client_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidget(client_);
  scroll_->viewport()->setAutoFillBackground(false);
  client_->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  ReadDescription(description, "TForm1", *this, client_, components_.items);
  ScaleToDensity();
  FitClientArea();
  BuildTabChain();
  // Screen readers name each control by the label before it on its row.
  NameControlsByLabels(ControlsInTabOrder());
  NameNavigatorsByPanes(*this);
  InstallNavigatorCommands(*this);

  // The final pass: the window first, then every component in stored order.
  // The window's cursors open together: on a server, their catalogs in one
  // request and their first records in one more.
  data::OpeningTogether together(Cursors());
  Loaded();
  for (const auto& c : components_.items) c->Loaded();
  together.Open();
  // Other users' changes show by themselves in the cursors that browse.
  new ChangeWatcher(this);
  // Steps within the records read ahead wait for nothing.
  new ReadAheadTimer(this);
}

bool TForm1::SetSetting(const std::string& name, const SettingValue& value) {
  const bool isInteger = value.kind == SettingValue::Kind::Integer;
  if (name == "Left" && isInteger) {
    move(static_cast<int>(value.integer), y());
  } else if (name == "Top" && isInteger) {
    move(x(), static_cast<int>(value.integer));
  } else if (name == "Width" && IsPositive(value)) {
    outerSize_.setWidth(static_cast<int>(value.integer));
    resize(outerSize_);
  } else if (name == "Height" && IsPositive(value)) {
    outerSize_.setHeight(static_cast<int>(value.integer));
    resize(outerSize_);
  } else if (name == "Caption" && value.kind == SettingValue::Kind::String) {
    setWindowTitle(QString::fromStdString(value.text));
  } else if (name == "Color") {
    if (!SetColour(*this, QPalette::Window, value)) return false;
    setAutoFillBackground(true);
  } else if (name == "PixelsPerInch" && IsPositive(value)) {
    pixelsPerInch_ = static_cast<int>(value.integer);
  } else if (name == "TextHeight" && IsPositive(value)) {
    textHeight_ = static_cast<int>(value.integer);
  } else if (name.starts_with("Font.")) {
    return SetFontSetting(name, value);
  } else {
    return false;
  }
  return true;
}

bool TForm1::SetFontSetting(const std::string& name, const SettingValue& value) {
  if (name == "Font.Name" && value.kind == SettingValue::Kind::String && !value.text.empty()) {
    // Systems without the stored face get the fallback asked for by name.
    font_.setFamilies({QString::fromStdString(value.text), kFallbackFontFamily});
  } else if (name == "Font.Height" && value.kind == SettingValue::Kind::Integer && value.integer != 0 &&
             value.integer > -1000 && value.integer < 1000) {
    // Negative: the character height; positive: the cell height. Both are
    // taken as the pixel size of the face.
    fontHeight_ = static_cast<int>(value.integer);
    font_.setPixelSize(std::abs(fontHeight_));
  } else if (name == "Font.Charset") {
    // One character set: the texts are decoded to Unicode while reading.
    return value.kind == SettingValue::Kind::Identifier && value.text == "DEFAULT_CHARSET";
  } else if (name == "Font.Color") {
    return SetColour(*this, QPalette::WindowText, value);
  } else if (name == "Font.Style" && value.kind == SettingValue::Kind::Identifier && value.text.starts_with("[")) {
    const QString members = QString::fromStdString(value.text.substr(1, value.text.size() - 2));
    font_.setBold(false);
    font_.setItalic(false);
    font_.setUnderline(false);
    font_.setStrikeOut(false);
    for (const QString& m : members.split(',', Qt::SkipEmptyParts)) {
      if (m == "fsBold") font_.setBold(true);
      else if (m == "fsItalic") font_.setItalic(true);
      else if (m == "fsUnderline") font_.setUnderline(true);
      else if (m == "fsStrikeOut") font_.setStrikeOut(true);
      else return false;
    }
  } else {
    return false;
  }
  setFont(font_);
  return true;
}

// At another density the font height follows it (MulDiv rounding); when the
// measured height of "0" then differs from the stored TextHeight, every
// control's edges scale by the ratio and the kinds that size themselves by
// their font do so. The window keeps its outer size and position.
void TForm1::ScaleToDensity() {
  const int dpi = logicalDpiY();
  if (dpi != pixelsPerInch_) {
    fontHeight_ = MulDiv(fontHeight_, dpi, pixelsPerInch_);
    font_.setPixelSize(std::max(1, std::abs(fontHeight_)));
    setFont(font_);
  }
  // The height of the text "0" is the font's line height: ascent + descent.
  const int measured = QFontMetrics(font_).height();
  if (measured == textHeight_) return;
  for (const auto& c : components_.items) {
    if (QWidget* w = c->Widget()) w->setGeometry(ScaleEdges(w->geometry(), measured, textHeight_));
  }
  for (const auto& c : components_.items) {
    if (c->Widget()) c->AfterScale();
  }
}

void TForm1::FitClientArea() {
  QRect covered;
  for (const auto& c : components_.items) {
    if (QWidget* w = c->Widget()) covered |= w->geometry();
  }
  client_->setMinimumSize(std::max(0, covered.right() + 1), std::max(0, covered.bottom() + 1));
}

std::vector<QWidget*> TForm1::ControlsInTabOrder() const {
  std::vector<QWidget*> controls;
  for (const auto& c : components_.items) {
    QWidget* w = c->Widget();
    if (w && w->property(kTabOrderProperty).isValid()) controls.push_back(w);
  }
  std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
    return a->property(kTabOrderProperty).toInt() < b->property(kTabOrderProperty).toInt();
  });
  return controls;
}

// Tab and Shift+Tab follow TabOrder; controls that are no tab stops (the
// record navigators) stay in the chain and are passed over by Qt.
void TForm1::BuildTabChain() {
  const std::vector<QWidget*> controls = ControlsInTabOrder();
  for (size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

// The first tab stop that can take the focus gets it as if reached by Tab,
// so a field edit selects its text.
void TForm1::FocusFirstTabStop() {
  for (QWidget* w : ControlsInTabOrder()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

// The stored size is the outer size. Where a window manager adds a frame,
// the client area shrinks by the frame once the frame is known, which may be
// well after the window is shown; without one (Xvfb alone, offscreen) the
// client area is the whole outer size. The fit happens at most once: a window
// that the user or the window manager has resized before keeps its size.
void TForm1::TryFitFrame() {
  if (frameFitDone_ || !isVisible() || isMaximized() || isMinimized()) return;
  if (size() != outerSize_) {
    frameFitDone_ = true;
  } else {
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    frameFitDone_ = true;
    resize(outerSize_ - frame);
  }
  if (frameFitPoll_) frameFitPoll_->stop();
}

bool TForm1::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (!firstActivationDone_) {
        firstActivationDone_ = true;
        FocusFirstTabStop();
      }
      break;
    case QEvent::Show:
      if (!frameFitDone_ && !frameFitPoll_) {
        // Window managers report the frame when they get to it; look for it
        // a while after the first show, besides at every move and resize.
        constexpr int kPollMs = 50, kPollForMs = 10000;
        frameFitPoll_ = new QTimer(this);
        frameFitPoll_->setInterval(kPollMs);
        connect(frameFitPoll_, &QTimer::timeout, this, [this, ticks = 0]() mutable {
          TryFitFrame();
          if (++ticks * kPollMs >= kPollForMs) frameFitPoll_->stop();
        });
        frameFitPoll_->start();
      }
      QTimer::singleShot(0, this, [this] { TryFitFrame(); });
      break;
    case QEvent::Move:
    case QEvent::WindowStateChange:
      QTimer::singleShot(0, this, [this] { TryFitFrame(); });
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

Described* TForm1::FindComponent(const std::string& name) const {
  for (const auto& c : components_.items) {
    if (c->Component().Name == name) return c.get();
  }
  return nullptr;
}

std::vector<data::TTable*> TForm1::Cursors() const {
  std::vector<data::TTable*> cursors;
  for (const auto& c : components_.items) {
    if (auto* table = dynamic_cast<data::TTable*>(&c->Component())) cursors.push_back(table);
  }
  return cursors;
}

}  // namespace ui
