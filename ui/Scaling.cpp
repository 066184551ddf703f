/*
 * Provides rounded integer scaling for single values and for rectangles.
 */
#include "ui/Scaling.h"

#include <cstdint>
#include <cstdlib>

namespace ui {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t n = std::llabs(product), d = std::llabs(static_cast<std::int64_t>(c));
  // Adding half the divisor rounds: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and with the sign put back -5
  // gives -3.
  const std::int64_t q = (n + d / 2) / d;
  return static_cast<int>(negative ? -q : q);
}

QRect ScaleEdges(const QRect& r, int num, int den) {
  const int left = MulDiv(r.x(), num, den);
  const int top = MulDiv(r.y(), num, den);
  const int right = MulDiv(r.x() + r.width(), num, den);
  const int bottom = MulDiv(r.y() + r.height(), num, den);
  // With x = 1 and width 1 at 3/2, the edges become 2 and 3, so the width stays 1. Scaling the
  // width alone would give 2 and overlap a neighbour starting at the old right edge.
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace ui
