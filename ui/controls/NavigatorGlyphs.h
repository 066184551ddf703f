// The pictures on the ten record navigator buttons, drawn in code.
#pragma once

class QPainter;
class QPalette;
class QRect;

namespace ui {

// The button size the glyphs are drawn for at their own size (a navigator
// of 240 x 25); larger buttons get glyphs scaled with them.
inline constexpr int kGlyphButtonWidth = 24;
inline constexpr int kGlyphButtonHeight = 25;

// Draws the glyph of button `index` (0 First ... 9 Refresh) centred in the
// button's rectangle, in the palette's colours so that it keeps its contrast
// in any theme: the window text colour when enabled, an embossed outline in
// the disabled group's window text colour when disabled.
void DrawNavigatorGlyph(QPainter& painter, int index, const QRect& button, bool enabled, const QPalette& palette);

}  // namespace ui
