// The window on a scaled desktop as shipped, with Qt's own high-density
// scaling on (QT_SCALE_FACTOR=1.5): Qt reports a logical 96 dpi and draws
// everything 1.5 times larger, so the stored layout is kept in logical
// pixels and the window's own density rule changes nothing. No text is cut
// and no label touches the control beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>
#include <string>
#include <utility>

#include "StoredGeometry.h"
#include "WindowFixture.h"

namespace {

using uitest::FormTest;

const std::pair<const char*, const char*> kLabelBeside[] = {
    {"Label1", "DBEdit1"},           {"Label2", "DBEdit2"},
    {"Label3", "DBEdit3"},           {"Label4", "DBCheckBox1"},
    {"Label5", "DBEdit4"},           {"Label6", "DBEdit5"},
    {"Label7", "DBEdit6"},           {"Label8", "DBLookupComboBox1"},
    {"Label9", "DBLookupComboBox2"}, {"Label10", "DBLookupComboBox3"},
};

TEST_F(FormTest, AScaledDesktopKeepsEveryTextVisible) {
  CreateForm();
  ShowAndActivate();
  ASSERT_DOUBLE_EQ(Form().devicePixelRatioF(), 1.5) << "run with QT_SCALE_FACTOR=1.5";
  EXPECT_EQ(Form().logicalDpiY(), 96);
  EXPECT_EQ(Form().font().pixelSize(), 11);  // the density rule leaves the stored font
  for (const auto& stored : uitest::StoredTabControls())
    EXPECT_EQ(Control(stored.name)->pos(), stored.rect.topLeft()) << stored.name;

  for (const auto& [labelName, controlName] : kLabelBeside) {
    SCOPED_TRACE(labelName);
    auto* label = dynamic_cast<QLabel*>(Control(labelName));
    ASSERT_NE(label, nullptr);
    // The text's ink, at the scale it is drawn, inside the label.
    const QFontMetricsF metrics(label->font(), label);
    const QRectF ink = metrics.boundingRect(label->text());
    EXPECT_GE(ink.left(), 0) << label->text().toStdString();
    EXPECT_LE(std::max(ink.right(), metrics.horizontalAdvance(label->text())), label->contentsRect().width())
        << label->text().toStdString();
    EXPECT_LE(metrics.height(), label->contentsRect().height());
    // A gap between the label and its control.
    EXPECT_LT(label->geometry().right() + 1, Control(controlName)->geometry().left()) << controlName;
  }
  for (const auto& stored : uitest::StoredTabControls()) {
    QWidget* control = Control(stored.name);
    SCOPED_TRACE(stored.name);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      // A line of text fits between the frame's borders.
      QStyleOptionFrame option;
      option.initFrom(edit);
      const QRect inside = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
      EXPECT_GE(inside.height(), QFontMetricsF(edit->font(), edit).height()) << stored.name;
    } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
      // The caption's ink ("DBCheckBox1") inside the room beside the box.
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      EXPECT_LE(QFontMetricsF(box->font(), box).boundingRect(box->text()).right(), caption.width()) << stored.name;
      EXPECT_GE(box->height(), QFontMetricsF(box->font(), box).height()) << stored.name;
    }
  }
}

}  // namespace
