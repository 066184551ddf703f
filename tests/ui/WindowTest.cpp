// The window on the demo database at 96 dpi: place, geometry, labels, tab
// order, first focus and keyboard focus movement.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "StoredGeometry.h"
#include "WindowFixture.h"
#include "data/cursor/Table.h"

namespace {

using uitest::FormTest;

// Reports focus by component name, so that a walk through the controls can be compared with a
// plain list of strings. Each test calls CreateForm before it uses Form() or Control(), and
// ShowAndActivate before anything that depends on focus or visibility.
class WindowTest : public FormTest {
 protected:
  // The control that holds the focus (or whose inner widget does).
  std::string FocusedControl() {
    QWidget* focus = QApplication::focusWidget();
    // The list holds the navigator too, although Tab passes it by, so focus there is reported by
    // name. "?" means a control that is no ui::Described; "none" means that nothing in the list
    // has the focus, also when no widget has it.
    for (QWidget* w : Form().ControlsInTabOrder()) {
      if (w == focus || w->isAncestorOf(focus)) {
        return dynamic_cast<ui::Described*>(w) ? dynamic_cast<ui::Described*>(w)->Component().Name : "?";
      }
    }
    return "none";
  }
  std::vector<std::string> Visit(int keys, Qt::KeyboardModifiers modifiers) {
    std::vector<std::string> visited;
    for (int i = 0; i < keys; ++i) {
      // The target is looked up afresh for each key, because the key before may have moved the
      // focus. The result has one entry per key, even where the focus stays put.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      visited.push_back(FocusedControl());
    }
    return visited;
  }
};

TEST_F(WindowTest, OpensEveryCursorAndPlacesEveryControl) {
  CreateForm();
  // Checked before the window is shown: creating the form must be enough to open the cursors.
  for (const char* name : {"Table1", "Table2", "Table3", "TableHallgat", "THallgatEloadas", "THallgatReszt"}) {
    auto* table = dynamic_cast<data::TTable*>(&Form().FindComponent(name)->Component());
    ASSERT_NE(table, nullptr) << name;
    EXPECT_TRUE(table->Active()) << name;
  }
  ShowAndActivate();
  EXPECT_EQ(Form().windowTitle(), "Form1");
  EXPECT_EQ(Form().pos(), QPoint(267, 173));
  EXPECT_EQ(Form().frameGeometry().size(), QSize(605, 395));
  // pixelSize() is -1 for a font set in points, so this also requires a size given in pixels.
  EXPECT_EQ(Form().font().pixelSize(), 11);
  for (const auto& stored : uitest::StoredTabControls()) {
    EXPECT_EQ(Control(stored.name)->geometry(), stored.rect) << stored.name;
  }
  // Only the place and caption of a label are stored. Its width is worked out from the font in
  // use, so the expectation follows the font instead of a fixed number.
  for (const auto& stored : uitest::StoredLabels()) {
    auto* label = dynamic_cast<QLabel*>(Control(stored.name));
    ASSERT_NE(label, nullptr) << stored.name;
    const QFontMetrics metrics(label->font());
    const QString caption = QString::fromUtf8(stored.caption);
    EXPECT_EQ(label->text(), caption);
    // The advance width, or the ink where a last glyph reaches beyond it
    // ("Eloadas": the "s" one pixel), rounded up: no pixel of text is cut.
    const QFontMetricsF fine(label->font(), label);
    // With an advance of 39.2 and ink up to 40.1, max takes 40.1 and ceil makes it 41; a plain
    // cast would give 40 and lose the last column.
    const int width =
        static_cast<int>(std::ceil(std::max(fine.horizontalAdvance(caption), fine.boundingRect(caption).right())));
    EXPECT_EQ(label->geometry(), QRect(stored.place, QSize(width, 13))) << stored.name;
  }
  EXPECT_FALSE(Form().ScrollArea()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(Form().ScrollArea()->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, ScrollBarsAppearWhenTheClientAreaIsTooSmall) {
  CreateForm();
  ShowAndActivate();
  QScrollBar* horizontal = Form().ScrollArea()->horizontalScrollBar();
  QScrollBar* vertical = Form().ScrollArea()->verticalScrollBar();
  struct Case {
    QSize client;
    bool horizontalShown, verticalShown;
  };
  // 552 x 329 is the smallest client area without bars, and the other two cases are one pixel
  // short in one direction. They have room to spare in the other (400 against 329, 600 against
  // 552), since a bar takes up space itself and could otherwise bring out the second one.
  for (const Case& c : {Case{{552, 329}, false, false}, Case{{551, 400}, true, false}, Case{{600, 328}, false, true}}) {
    Form().resize(c.client);
    // Lets the resize take effect before the bars are read.
    QApplication::processEvents();
    EXPECT_EQ(horizontal->isVisible(), c.horizontalShown) << c.client.width() << "x" << c.client.height();
    EXPECT_EQ(vertical->isVisible(), c.verticalShown) << c.client.width() << "x" << c.client.height();
  }
}

// With the window smaller than its controls, keys a control leaves unused and
// wheel turns over the controls or the surface leave the content where it
// is; the scroll bars still scroll it.
TEST_F(WindowTest, OnlyTheScrollBarsScrollTheContent) {
  CreateForm();
  ShowAndActivate();
  Form().resize(300, 200);
  QApplication::processEvents();
  QScrollBar* horizontal = Form().ScrollArea()->horizontalScrollBar();
  QScrollBar* vertical = Form().ScrollArea()->verticalScrollBar();
  ASSERT_TRUE(horizontal->isVisible() && vertical->isVisible());
  // Half way along both ranges a scroll in either direction shows. At 0 or at the maximum, one
  // towards the end would be clamped and go unnoticed.
  const QPoint middle(horizontal->maximum() / 2, vertical->maximum() / 2);
  auto place = [&] {
    horizontal->setValue(middle.x());
    vertical->setValue(middle.y());
  };
  auto where = [&] { return QPoint(horizontal->value(), vertical->value()); };

  // The check box has no Up and Down here because it uses the arrow keys to move the focus.
  const struct {
    const char* control;
    std::vector<Qt::Key> keys;
  } keyCases[] = {
      {"DBEdit2", {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}},
      {"DBEdit6", {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}},
      {"DBCheckBox1", {Qt::Key_PageUp, Qt::Key_PageDown}},
      {"DBLookupComboBox2", {Qt::Key_PageUp, Qt::Key_PageDown}},
  };
  for (const auto& c : keyCases) {
    for (Qt::Key key : c.keys) {
      // Placed before the focus is set, so a focus change that scrolled the content would fail as
      // well.
      place();
      Control(c.control)->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(Control(c.control), key);
      EXPECT_EQ(where(), middle) << c.control << " key " << key;
    }
  }
  // The navigator holds the focus only when an arrow key in the check box
  // gives it; there PageUp, PageDown, Up and Down mean nothing either.
  for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down}) {
    Control("DBCheckBox1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Control("DBCheckBox1"), Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), Control("DBNavigator1"));
    // Placed only after the focus has reached the navigator, so that just the key sent to it is
    // judged.
    place();
    QTest::keyClick(Control("DBNavigator1"), key);
    EXPECT_EQ(where(), middle) << "DBNavigator1 key " << key;
  }

  // Sends one wheel notch (an angle delta of 120) to the middle of the target. Qt passes a wheel
  // event that a widget ignores on to its parents, so a turn over a label can reach the scroll
  // area; that is the path under test. sendEvent returns after handling, so the bars can be read
  // at once.
  auto turnWheel = [](QWidget* target, QPoint delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
  };
  std::vector<QWidget*> targets;
  for (const auto& stored : uitest::StoredTabControls()) targets.push_back(Control(stored.name));
  targets.push_back(Control("Label1"));
  targets.push_back(Form().ClientArea());
  for (QWidget* target : targets) {
    for (QPoint delta : {QPoint(0, -120), QPoint(0, 120), QPoint(-120, 0), QPoint(120, 0)}) {
      place();
      turnWheel(target, delta);
      EXPECT_EQ(where(), middle) << target->objectName().toStdString() << " wheel " << delta.x() << "," << delta.y();
    }
  }

  // The counterpart: the same turn over the bar itself must scroll. Without it the checks above
  // would also pass if turnWheel had no effect at all.
  place();
  turnWheel(vertical, QPoint(0, -120));
  EXPECT_GT(vertical->value(), middle.y());
  // Three pixels from the right end is beyond the slider, which stands near the middle, so the
  // click moves the content to the right.
  QTest::mouseClick(horizontal, Qt::LeftButton, Qt::NoModifier,
                    QPoint(horizontal->width() - 3, horizontal->height() / 2));
  EXPECT_GT(horizontal->value(), middle.x());
}

TEST_F(WindowTest, FirstFocusThenTabCyclesThroughTheTenTabStops) {
  CreateForm();
  std::vector<std::string> order;
  for (QWidget* w : Form().ControlsInTabOrder()) order.push_back(dynamic_cast<ui::Described*>(w)->Component().Name);
  std::vector<std::string> stored;
  for (const auto& c : uitest::StoredTabControls()) stored.push_back(c.name);
  EXPECT_EQ(order, stored);

  ShowAndActivate();
  ASSERT_EQ(FocusedControl(), "DBEdit1");
  // An empty field has nothing to select, so the selection is checked only when there is text.
  if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && !edit->text().isEmpty()) {
    EXPECT_EQ(edit->selectedText(), edit->text());
  }
  // The walk starts on DBEdit1, so that name comes last: the tenth key closes the circle. The next
  // two walks rely on this, each starting where the one before ended.
  const std::vector<std::string> forward = {"DBEdit2",           "DBEdit3", "DBCheckBox1",       "DBEdit4",
                                            "DBEdit5",           "DBEdit6", "DBLookupComboBox1", "DBLookupComboBox2",
                                            "DBLookupComboBox3", "DBEdit1"};
  EXPECT_EQ(Visit(10, Qt::NoModifier), forward);
  const std::vector<std::string> backward = {
      "DBLookupComboBox3", "DBLookupComboBox2", "DBLookupComboBox1", "DBEdit6", "DBEdit5",
      "DBEdit4",           "DBCheckBox1",       "DBEdit3",           "DBEdit2", "DBEdit1"};
  EXPECT_EQ(Visit(10, Qt::ShiftModifier), backward);
  // Ctrl+Tab is no focus key here: the focus stays where the backward walk left it.
  EXPECT_EQ(Visit(1, Qt::ControlModifier), std::vector<std::string>{"DBEdit1"});
}

TEST_F(WindowTest, ArrowKeysInTheCheckBoxReachTheNavigator) {
  CreateForm();
  ShowAndActivate();
  QWidget* check = Control("DBCheckBox1");
  struct Case {
    Qt::Key key;
    const char* reaches;
  };
  // The arrows go to the direct neighbours in tab order. Up and Left therefore stop at the
  // navigator, which Shift+Tab skips on its way to DBEdit3.
  for (const Case& c : {Case{Qt::Key_Up, "DBNavigator1"}, Case{Qt::Key_Left, "DBNavigator1"},
                        Case{Qt::Key_Down, "DBEdit4"}, Case{Qt::Key_Right, "DBEdit4"}}) {
    check->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(check, c.key);
    EXPECT_EQ(FocusedControl(), c.reaches) << c.key;
  }
  // From the navigator, Tab and Shift+Tab go on in tab order.
  check->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(check, Qt::Key_Up);
  EXPECT_EQ(Visit(1, Qt::NoModifier), std::vector<std::string>{"DBCheckBox1"});
  // The Tab before has put the focus back in the check box, so Up leads to the navigator again.
  QTest::keyClick(check, Qt::Key_Up);
  EXPECT_EQ(Visit(1, Qt::ShiftModifier), std::vector<std::string>{"DBEdit3"});
}

}  // namespace
