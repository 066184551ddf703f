// The window at 120 dpi (QT_FONT_DPI=120, no high-dpi scaling): the font
// follows the density, the controls follow the measured text height, the
// window keeps its place and outer size.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

#include "StoredGeometry.h"
#include "TestSupport.h"
#include "ui/Scaling.h"

namespace {

using uitest::FormTest;

TEST_F(FormTest, ControlsScaleByTheMeasuredTextHeight) {
  CreateForm();
  ASSERT_EQ(Form().logicalDpiY(), 120) << "run with QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=120";
  EXPECT_EQ(Form().font().pixelSize(), 14);  // MulDiv(-11, 120, 96) = -14
  const int measured = QFontMetrics(Form().font()).height();
  ASSERT_GT(measured, 13);

  ShowAndActivate();
  EXPECT_EQ(Form().pos(), QPoint(267, 173));
  EXPECT_EQ(Form().frameGeometry().size(), QSize(605, 395));
  for (const auto& stored : uitest::StoredTabControls()) {
    const QRect expected = ui::ScaleEdges(stored.rect, measured, 13);
    const QRect actual = Control(stored.name)->geometry();
    // Every kind keeps its scaled left and top edges; field edits and lookup
    // boxes take their height from the font, navigators trim their width.
    EXPECT_EQ(actual.topLeft(), expected.topLeft()) << stored.name;
    if (!stored.name.starts_with("DBNavigator")) {
      EXPECT_EQ(actual.width(), expected.width()) << stored.name;
    }
    EXPECT_GT(actual.height(), stored.rect.height()) << stored.name;
  }
  for (const auto& stored : uitest::StoredLabels()) {
    auto* label = dynamic_cast<QLabel*>(Control(stored.name));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    EXPECT_EQ(label->geometry(),
              QRect(ui::ScaleEdges(QRect(stored.place, QSize(1, 1)), measured, 13).topLeft(),
                    QSize(metrics.horizontalAdvance(label->text()), metrics.height())))
        << stored.name;
  }
}

}  // namespace
