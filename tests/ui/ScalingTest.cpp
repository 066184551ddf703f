// The window at 120 dpi (QT_FONT_DPI=120, no high-dpi scaling): the font
// follows the density, the controls follow the measured text height, the
// window keeps its place and outer size.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "StoredGeometry.h"
#include "WindowFixture.h"

namespace {

using uitest::FormTest;

// At 120 dpi the 8-pt font is 14 px high and DejaVu Sans measures 16 px
// there, against the 13 px the stored places were made for: every stored
// edge moves to edge * 16 / 13, rounded to the nearest. Worked out by hand,
// e.g. DBEdit1 (112, 56, 121 wide): left 112 * 16 / 13 = 137.85 -> 138, top
// 56 * 16 / 13 = 68.92 -> 69, right edge 233 * 16 / 13 = 286.77 -> 287, so
// 149 wide.
struct ScaledControl {
  std::string name;
  QPoint topLeft;
  int width;
};

const ScaledControl kScaledControls[] = {
    {"DBEdit1", {138, 69}, 149},
    {"DBEdit2", {138, 108}, 149},
    {"DBEdit3", {138, 148}, 149},
    {"DBNavigator1", {59, 226}, 295},
    {"DBCheckBox1", {138, 187}, 119},
    {"DBEdit4", {463, 69}, 149},
    {"DBEdit5", {463, 108}, 149},
    {"DBEdit6", {463, 148}, 149},
    {"DBNavigator2", {384, 226}, 295},
    {"DBLookupComboBox1", {463, 187}, 178},
    {"DBLookupComboBox2", {276, 335}, 188},
    {"DBLookupComboBox3", {276, 286}, 188},
    {"DBNavigator3", {226, 374}, 296},
};

// Labels keep their scaled place; their size follows their text.
const std::pair<std::string, QPoint> kScaledLabels[] = {
    {"Label1", {89, 69}},   {"Label2", {98, 108}},   {"Label3", {89, 148}},  {"Label4", {89, 187}},
    {"Label5", {394, 79}},  {"Label6", {394, 108}},  {"Label7", {394, 148}}, {"Label8", {394, 187}},
    {"Label9", {217, 335}}, {"Label10", {197, 286}},
};

TEST_F(FormTest, ControlsScaleByTheMeasuredTextHeight) {
  CreateForm();
  ASSERT_EQ(Form().logicalDpiY(), 120) << "run with QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=120";
  EXPECT_EQ(Form().font().pixelSize(), 14);  // MulDiv(-11, 120, 96) = -14
  ASSERT_EQ(QFontMetrics(Form().font()).height(), 16) << "the places above are worked out for DejaVu Sans";

  ShowAndActivate();
  EXPECT_EQ(Form().pos(), QPoint(267, 173));
  EXPECT_EQ(Form().frameGeometry().size(), QSize(605, 395));
  ASSERT_EQ(std::size(kScaledControls), uitest::StoredTabControls().size());
  for (std::size_t i = 0; i < std::size(kScaledControls); ++i) {
    const ScaledControl& expected = kScaledControls[i];
    const auto& stored = uitest::StoredTabControls()[i];
    ASSERT_EQ(expected.name, stored.name);
    const QRect actual = Control(stored.name)->geometry();
    // Every kind keeps its scaled left and top edges; field edits and lookup
    // boxes take their height from the font, navigators trim their width.
    EXPECT_EQ(actual.topLeft(), expected.topLeft) << stored.name;
    if (stored.name == "DBCheckBox1") {
      // Wider where the scaled width would cut its caption (123 here).
      EXPECT_GE(actual.width(), expected.width) << stored.name;
    } else if (!stored.name.starts_with("DBNavigator")) {
      EXPECT_EQ(actual.width(), expected.width) << stored.name;
    }
    EXPECT_GT(actual.height(), stored.rect.height()) << stored.name;
  }
  for (const auto& [name, place] : kScaledLabels) {
    auto* label = dynamic_cast<QLabel*>(Control(name));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const int width = static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
    EXPECT_EQ(label->geometry(), QRect(place, QSize(width, metrics.height()))) << name;
  }
}

}  // namespace
