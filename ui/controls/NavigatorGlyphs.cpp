#include "NavigatorGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Glyphs are laid out on an 11 x 11 pixel grid whose centre is (5, 5).
constexpr int kGrid = 11;

void Triangle(QPainterPath& path, QPoint a, QPoint b, QPoint c) { path.addPolygon(QPolygonF(QPolygon({a, b, c, a}))); }

// Filled shapes of the glyph; the stroked part (check mark, cross, arrow arc)
// is returned in `strokes`.
QPainterPath Shape(int index, QPainterPath& strokes) {
  QPainterPath fill;
  switch (index) {
    case 0:  // First: bar, then a left-pointing triangle
      fill.addRect(1, 1, 2, 9);
      Triangle(fill, {8, 0}, {8, 10}, {3, 5});
      break;
    case 1:  // Prior
      Triangle(fill, {7, 0}, {7, 10}, {2, 5});
      break;
    case 2:  // Next
      Triangle(fill, {3, 0}, {3, 10}, {8, 5});
      break;
    case 3:  // Last: right-pointing triangle, then a bar
      Triangle(fill, {2, 0}, {2, 10}, {7, 5});
      fill.addRect(8, 1, 2, 9);
      break;
    case 4:  // Insert: plus sign
      fill.addRect(1, 4, 9, 2);
      fill.addRect(4, 1, 2, 9);
      break;
    case 5:  // Delete: minus sign
      fill.addRect(1, 4, 9, 2);
      break;
    case 6:  // Edit: upward-pointing triangle
      Triangle(fill, {0, 8}, {10, 8}, {5, 3});
      break;
    case 7:  // Post: check mark
      strokes.moveTo(1, 5);
      strokes.lineTo(4, 8);
      strokes.lineTo(9, 2);
      break;
    case 8:  // Cancel: cross
      strokes.moveTo(2, 2);
      strokes.lineTo(8, 8);
      strokes.moveTo(8, 2);
      strokes.lineTo(2, 8);
      break;
    case 9:  // Refresh: circular arrow, three quarters of a circle with a head
      strokes.arcMoveTo(1, 1, 8, 8, 90);
      strokes.arcTo(1, 1, 8, 8, 90, 270);
      Triangle(fill, {6, 0}, {6, 6}, {10, 3});
      break;
    default:
      break;
  }
  return fill;
}

void DrawAt(QPainter& painter, const QPainterPath& fill, const QPainterPath& strokes, const QPointF& origin,
            qreal scale, const QColor& colour) {
  painter.save();
  painter.translate(origin);
  painter.scale(scale, scale);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(fill);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPath(strokes);
  painter.restore();
}

}  // namespace

void DrawNavigatorGlyph(QPainter& painter, int index, const QRect& button, bool enabled, const QPalette& palette) {
  QPainterPath strokes;
  const QPainterPath fill = Shape(index, strokes);
  // As the button grows, never below the glyph's own size.
  const qreal scale =
      std::max(1.0, std::min(qreal(button.width()) / kGlyphButtonWidth, qreal(button.height()) / kGlyphButtonHeight));
  const QPoint centre = button.center();
  const QPointF origin(std::round(centre.x() - scale * (kGrid / 2)), std::round(centre.y() - scale * (kGrid / 2)));
  if (enabled) {
    DrawAt(painter, fill, strokes, origin, scale, palette.color(QPalette::Active, QPalette::WindowText));
    return;
  }
  // The disabled group's text colour, which the theme makes readable on its
  // button face. On a face lighter than that colour (the classic look) it is
  // embossed: a light copy one step down-right under it. On a dark face such
  // a copy would outshine the enabled glyphs.
  const QColor text = palette.color(QPalette::Disabled, QPalette::WindowText);
  if (palette.color(QPalette::Disabled, QPalette::Button).lightness() > text.lightness())
    DrawAt(painter, fill, strokes, origin + QPointF(scale, scale), scale,
           palette.color(QPalette::Disabled, QPalette::Light));
  DrawAt(painter, fill, strokes, origin, scale, text);
}

}  // namespace ui
