// The window at 192 dpi with Qt's own scaling off (QT_ENABLE_HIGHDPI_SCALING=0
// QT_FONT_DPI=192), where the window's density rule doubles the layout: the
// check box caption is shown whole and the navigator glyphs grow with their
// buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>

#include "WindowFixture.h"
#include "ui/controls/DBNavigator.h"

namespace {

using uitest::FormTest;

// The box around the pixels of a button that differ from its face, inside
// its bevel.
QRect Ink(const QImage& image, const QRect& button, const QColor& face) {
  QRect ink;
  const QRect inside = button.adjusted(4, 4, -4, -4);
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (image.pixelColor(x, y) != face) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(FormTest, AtTwiceTheDensityCaptionsAreWholeAndGlyphsGrow) {
  CreateForm();
  ASSERT_EQ(Form().logicalDpiY(), 192) << "run with QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=192";
  ShowAndActivate();

  auto& box = dynamic_cast<QCheckBox&>(*Control("DBCheckBox1"));
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  const QRect caption = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
  const QFontMetricsF metrics(box.font(), &box);
  EXPECT_LE(std::max(metrics.boundingRect(box.text()).right(), metrics.horizontalAdvance(box.text())), caption.width());
  EXPECT_LT(box.geometry().right(), Control("DBEdit4")->geometry().left());  // still clear of the next pane

  auto& navigator = dynamic_cast<ui::TDBNavigator&>(*Control("DBNavigator1"));
  ASSERT_GE(navigator.ButtonRect(0).height(), 48);
  const QImage image = navigator.grab().toImage();
  const QColor face = navigator.palette().color(QPalette::Button);
  // The same glyphs on a navigator of the stored 240 x 25.
  ui::TDBNavigator stored(nullptr, "Stored");
  stored.setPalette(navigator.palette());
  stored.resize(240, 25);
  const QImage storedImage = stored.grab().toImage();
  for (int button : {ui::TDBNavigator::nbFirst, ui::TDBNavigator::nbNext, ui::TDBNavigator::nbInsert}) {
    const QRect ink = Ink(image, navigator.ButtonRect(button), face);
    const QRect storedInk = Ink(storedImage, stored.ButtonRect(button), face);
    ASSERT_FALSE(storedInk.isEmpty()) << button;
    // The buttons are 1.92 times the stored ones here (46 x 48).
    EXPECT_GE(ink.width(), storedInk.width() * 1.45) << button;
    EXPECT_GE(ink.height(), storedInk.height() * 1.45) << button;
  }
}

}  // namespace
