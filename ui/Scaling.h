// The window's adaptation to the screen density while it is created.
#pragma once

#include <QRect>

namespace ui {

// a * b / c rounded to the nearest whole number, halves away from zero;
// -1 when c is 0 (the classic MulDiv contract).
int MulDiv(int a, int b, int c);

// Scales a control's edges by num/den: left, top, right (left + width) and
// bottom (top + height) each rounded; the size is the difference of the
// scaled edges.
QRect ScaleEdges(const QRect& r, int num, int den);

}  // namespace ui
