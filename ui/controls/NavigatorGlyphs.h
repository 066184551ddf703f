// The pictures on the ten record navigator buttons, drawn in code.
#pragma once

class QPainter;
class QPalette;
class QPoint;

namespace ui {

// Draws the glyph of button `index` (0 First ... 9 Refresh) centred on
// `centre`: black when enabled, a grey embossed outline when disabled.
void DrawNavigatorGlyph(QPainter& painter, int index, const QPoint& centre, bool enabled,
                        const QPalette& palette);

}  // namespace ui
