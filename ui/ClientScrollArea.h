// The scrolled client area of the window. Only its scroll bars scroll it:
// a key or a wheel turn that a control leaves unused does not.
#pragma once

#include <QScrollArea>

namespace ui {

class ClientScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  using QScrollArea::QScrollArea;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace ui
