#include "ui/Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace ui {

TLabel::TLabel(QWidget* parent, const std::string& name) : QLabel(parent), component_(name) {
  // Plain text: no markup and no "&" accelerator.
  setTextFormat(Qt::PlainText);
  setMargin(0);
  setIndent(0);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
}

bool TLabel::SetSetting(const std::string& name, const SettingValue& value) {
  if (name == "Caption") {
    if (value.kind != SettingValue::Kind::String) return false;
    setText(QString::fromStdString(value.text));
    FitToText();
    return true;
  }
  if (!SetControlSetting(*this, name, value)) return false;
  if (name == "Width" || name == "Height") FitToText();
  return true;
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitToText();
}

// A label takes the size of its text in its font: the advance width of the
// caption and the font's line height. Measured as the text is drawn on this
// screen (on a scaled desktop the glyphs are hinted at the larger size) and
// rounded up, with any ink beyond the advance, so that no pixel is cut off.
void TLabel::FitToText() {
  const QFontMetricsF metrics(font(), this);
  const qreal width = std::max(metrics.horizontalAdvance(text()), metrics.boundingRect(text()).right());
  resize(static_cast<int>(std::ceil(width)), QFontMetrics(font()).height());
}

}  // namespace ui
