// The record navigator: the delete confirmation's answers and its modal
// hook, Delete while
// inserting, the enabled buttons of an empty cursor, holding Next, and the
// strip's layout.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "PaneFixture.h"
#include "ui/Modal.h"
#include "ui/controls/NavigatorKeys.h"

namespace controlstest {
namespace {

using data::TDataSetState;
using Nav = ui::TDBNavigator;

// Adds Enabled() to the pane fixture, so that one comparison covers the whole strip and a change
// to any single button fails the test.
class DBNavigatorTest : public PaneFixture {
 protected:
  // Entry i belongs to button number i. The literal vectors in the tests must therefore keep the
  // order of the Nav::nb constants and hold exactly kButtonCount values, or they compare unequal.
  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (int i = 0; i < Nav::kButtonCount; ++i) enabled.push_back(navigator->ButtonEnabled(i));
    return enabled;
  }
};

// All five answers run on the same three rows. The refusing ones come first, so the stored count
// goes 3, 3, 3 and then 2 and 1 for OK and Enter.
TEST_F(DBNavigatorTest, OnlyOkOrEnterDeletes) {
  const struct {
    const char* way;
    std::function<void(QMessageBox&)> answer;
    bool deletes;
  } cases[] = {
      {"Cancel", [](QMessageBox& b) { b.findChild<QPushButton*>("Cancel")->click(); }, false},
      {"Esc", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
      {"close box", [](QMessageBox& b) { b.close(); }, false},
      {"OK", [](QMessageBox& b) { b.findChild<QPushButton*>("OK")->click(); }, true},
      {"Enter", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, true},
  };
  Store({{1, "A", "I"}, {2, "B", "H"}, {3, "C", "H"}});
  Open();
  int count = 3;
  for (const auto& c : cases) {
    // Read before the press, because after a delete the cursor stands on another record and the
    // old key can no longer be had from it.
    const int current = CurrentRazon();
    // Stays false unless the callback runs, so a delete that asks nothing fails here too.
    bool looksRight = false;
    AnswerNextBox([&](QMessageBox& box) {
      looksRight = box.windowTitle() == "Confirm" && box.text() == "Delete record?" &&
                   box.icon() == QMessageBox::Question && box.defaultButton() == box.findChild<QPushButton*>("OK");
      c.answer(box);
    });
    Press(*navigator, Nav::nbDelete);
    EXPECT_TRUE(looksRight) << c.way;
    if (c.deletes) --count;
    // The count shows that no other row went, and the key that the row deleted was the current
    // one.
    EXPECT_EQ(StoredCount(), count) << c.way;
    EXPECT_EQ(Stored("RAZON", current).has_value(), !c.deletes) << c.way;
  }
  EXPECT_TRUE(failures.empty());
}

// The delete question passes the program's modal hook like every other box,
// so a hooked program sees (and may answer) it.
TEST_F(DBNavigatorTest, TheDeleteQuestionPassesTheModalHook) {
  Store({{1, "A", "I"}, {2, "B", "H"}});
  Open();
  std::vector<std::string> seen;
  QObject testLifetime;  // a box the hook never saw is closed, so the test fails instead of hanging
  // With testLifetime as its context the timer dies with the test and cannot close a box that
  // belongs to a later one.
  QTimer::singleShot(5000, &testLifetime, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  ui::SetModalHook([&](QDialog& dialog) {
    seen.push_back(dialog.objectName().toStdString());
    // The zero timer clicks from the event loop, after the hook has returned, not from inside the
    // hook. The dialog is the context, so the click is dropped if the dialog is gone by then.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Cancel")->click(); });
  });
  Press(*navigator, Nav::nbDelete);
  // The hook holds a reference to the local vector, so it has to be cleared before the test
  // returns.
  ui::SetModalHook(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"DeleteConfirmation"});
  EXPECT_EQ(StoredCount(), 2);
}

TEST_F(DBNavigatorTest, DeleteWhileInsertingDropsTheNewRecord) {
  Store({{1, "A", "I"}, {2, "B", "H"}});
  Open();
  // Starts from record 2, so the later check can tell a return to the record before the insert
  // from a jump to the first one.
  Press(*navigator, Nav::nbNext);
  Press(*navigator, Nav::nbInsert);
  ASSERT_EQ(table.State(), TDataSetState::Insert);
  EXPECT_TRUE(navigator->ButtonEnabled(Nav::nbDelete));
  // Even a record that was never stored goes only after the question has been answered. The stored
  // count staying at 2 shows that Enter took neither of the real rows.
  bool asked = false;
  AnswerNextBox([&](QMessageBox& box) {
    asked = true;
    QTest::keyClick(&box, Qt::Key_Return);
  });
  Press(*navigator, Nav::nbDelete);
  EXPECT_TRUE(asked);
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_EQ(CurrentRazon(), 2);
  EXPECT_EQ(StoredCount(), 2);
}

TEST_F(DBNavigatorTest, EmptyTableEnablesInsertEditAndRefreshOnly) {
  Store({});
  Open();
  // True at 4, 6 and 9, for Insert, Edit and Refresh. With no record there is nowhere to move and
  // nothing to delete.
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false, true, false, false, true}));
  Press(*navigator, Nav::nbEdit);  // edit on an empty cursor inserts
  EXPECT_EQ(table.State(), TDataSetState::Insert);
  // While inserting, Edit goes off and Post and Cancel come on. Delete, at 5, stays off here,
  // though it is enabled while inserting into a table that has records.
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false, false, true, true, true}));
}

TEST_F(DBNavigatorTest, ClosedCursorDisablesEveryButton) {
  Store({{1, "A", "I"}});
  EXPECT_EQ(Enabled(), std::vector<bool>(Nav::kButtonCount, false));
  Open();
  // Next and Last are enabled although this is the only record: standing on the first record turns
  // off just First and Prior.
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, true, true, true, true, false, false, true}));
}

TEST_F(DBNavigatorTest, ReadOnlyCursorRefusesEveryChange) {
  Store({{1, "A", "I"}, {2, "B", "H"}});
  OpenReadOnlyCopy();
  ASSERT_FALSE(table.CanModify());
  // Only Next and Last remain. Refresh is off as well, although it changes no data.
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, true, false, false, false, false, false, false}));
  edit2->setFocus(Qt::TabFocusReason);
  // A typed letter, both deleting keys and a paste are tried in turn, since each is a separate way
  // into the text.
  QTest::keyClick(edit2, Qt::Key_X);
  QTest::keyClick(edit2, Qt::Key_Backspace);
  QTest::keyClick(edit2, Qt::Key_Delete);
  QApplication::clipboard()->setText("Pasted");
  QTest::keyClick(edit2, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit2->text(), "A");
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  // The stored flag "I" is the checked value, so a click that took effect would show as unchecked.
  EXPECT_EQ(check->checkState(), Qt::Checked);
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_TRUE(failures.empty());
}

TEST_F(DBNavigatorTest, HoldingNextRepeatsAndActsOnceMoreOnRelease) {
  std::vector<Row> rows;
  // Forty rows leave room for the repeats: at the last record the extra step on release could not
  // be seen.
  for (int i = 1; i <= 40; ++i) rows.push_back({i, "P", "H"});
  Store(rows);
  Open();
  const QPoint next = navigator->ButtonRect(Nav::nbNext).center();
  QTest::mousePress(navigator, Qt::LeftButton, {}, next);
  // The cursor starts on 1, so reaching 4 takes at least one repeat beyond a single press. Waiting
  // for the record, not for a fixed time, keeps a slow machine from failing the test.
  QTRY_VERIFY_WITH_TIMEOUT(CurrentRazon() >= 4, 10000);
  // Read directly before the release to tell its step from the repeats: if the hold got to 4, the
  // release must leave the cursor on 5.
  const int beforeRelease = CurrentRazon();
  QTest::mouseRelease(navigator, Qt::LeftButton, {}, next);
  EXPECT_EQ(CurrentRazon(), beforeRelease + 1);
  QTest::qWait(300);  // no repetition after the release
  EXPECT_EQ(CurrentRazon(), beforeRelease + 1);
}

TEST_F(DBNavigatorTest, ReleaseAwayFromThePressedButtonDoesNothing) {
  Store({{1, "A", "I"}, {2, "B", "H"}});
  Open();
  QTest::mousePress(navigator, Qt::LeftButton, {}, navigator->ButtonRect(Nav::nbLast).center());
  QTest::mouseRelease(navigator, Qt::LeftButton, {}, navigator->ButtonRect(Nav::nbInsert).center());
  // Had Last acted, the record would be 2; had Insert acted, the state would be Insert.
  EXPECT_EQ(CurrentRazon(), 1);
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_NE(QApplication::focusWidget(), navigator);
}

TEST_F(DBNavigatorTest, WidthIsWholeButtonsAndHasAMinimum) {
  // Qt holds back the resize event of a hidden widget until it is shown, so the window must be
  // visible for each resize to be handled at once.
  window->show();
  navigator->resize(245, 25);
  // Ten buttons share the width equally: 245 / 10 gives 24 whole pixels each, so the strip shrinks
  // to 240 and the last button starts at 9 * 24 = 216.
  EXPECT_EQ(navigator->size(), QSize(240, 25));
  EXPECT_EQ(navigator->ButtonRect(Nav::nbRefresh), QRect(216, 0, 24, 25));
  navigator->resize(50, 5);
  // The minimum is 20 pixels a button, 200 in all, and 18 in height.
  EXPECT_EQ(navigator->size(), QSize(200, 18));
  EXPECT_EQ(Nav::Hint(Nav::nbPost), "Post edit");
  EXPECT_TRUE(navigator->toolTip().isEmpty());
}

}  // namespace
}  // namespace controlstest

namespace controlstest {
namespace {

// WCAG contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    // Turns an sRGB channel from 0 to 1 into linear light, as the weights below apply to linear
    // values only.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour always goes on top, so the order of the arguments does not matter and the
  // result is at least 1. Black against white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of a button's glyph area has against the
// button face: the glyph as the eye finds it.
double GlyphContrast(const QImage& image, const QRect& button, const QColor& face) {
  // A colour against itself gives 1, so an area without a glyph returns 1.
  double best = 1.0;
  // Four pixels off each side keep the button's edge from counting as glyph; a button of 24 by 25
  // leaves 16 by 17.
  const QRect glyph = button.adjusted(4, 4, -4, -4);
  for (int y = glyph.top(); y <= glyph.bottom(); ++y)
    for (int x = glyph.left(); x <= glyph.right(); ++x) best = std::max(best, Contrast(image.pixelColor(x, y), face));
  return best;
}

// In a high-contrast (white on black) and a dark theme both enabled and
// disabled glyphs stand out from the face, and the enabled ones more.
TEST_F(DBNavigatorTest, GlyphsKeepTheirContrastInDarkAndHighContrastThemes) {
  Store({{1, "A", "I"}, {2, "B", "H"}});
  Open();  // on the first record: First disabled, Next enabled
  ASSERT_FALSE(navigator->ButtonEnabled(Nav::nbFirst));
  ASSERT_TRUE(navigator->ButtonEnabled(Nav::nbNext));
  const struct {
    const char* theme;
    QColor face, text, disabledText, light;
    double enabledAtLeast;
  } themes[] = {
      {"white on black", Qt::black, Qt::white, QColor(0x80, 0x80, 0x80), Qt::white, 15.0},
      {"dark", QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x91, 0x91, 0x90), QColor(0x50, 0x50, 0x50),
       7.0},
  };
  // Each theme starts from this palette, so no colour of the theme before it stays behind.
  const QPalette saved = navigator->palette();
  for (const auto& t : themes) {
    QPalette p = saved;
    // All three groups are filled, so the picture does not depend on whether the window is active.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      p.setColor(g, QPalette::Button, t.face);
      p.setColor(g, QPalette::Window, t.face);
      p.setColor(g, QPalette::WindowText, g == QPalette::Disabled ? t.disabledText : t.text);
      p.setColor(g, QPalette::Light, t.light);
      p.setColor(g, QPalette::Dark, t.light);
    }
    navigator->setPalette(p);
    // grab() has the widget draw itself into a pixmap, so nothing lying over the window can get
    // into the picture.
    const QImage image = navigator->grab().toImage();
    const double enabled = GlyphContrast(image, navigator->ButtonRect(Nav::nbNext), t.face);
    const double disabled = GlyphContrast(image, navigator->ButtonRect(Nav::nbFirst), t.face);
    EXPECT_GE(enabled, t.enabledAtLeast) << t.theme;
    EXPECT_GE(disabled, 3.0) << t.theme;
    // A factor, not a difference: a disabled glyph at 4 asks for more than 6 from the enabled one.
    EXPECT_GT(enabled, disabled * 1.5) << t.theme;  // the two states look apart
  }
  navigator->setPalette(saved);
}

}  // namespace
}  // namespace controlstest

namespace controlstest {
namespace {

// The navigator keys take no key that a control of the window already uses:
// typing and editing keys, the focus keys, the check box's and the lookup
// boxes' keys, open or closed.
TEST(NavigatorKeys, NoneIsAKeyTheControlsUse) {
  const QKeyCombination used[] = {
      Qt::Key_Tab,
      Qt::SHIFT | Qt::Key_Backtab,
      Qt::Key_Up,
      Qt::Key_Down,
      Qt::Key_Left,
      Qt::Key_Right,
      Qt::Key_Space,
      Qt::Key_Return,
      Qt::Key_Enter,
      Qt::Key_Escape,
      Qt::Key_Backspace,
      Qt::Key_Delete,
      Qt::CTRL | Qt::Key_V,
      Qt::CTRL | Qt::Key_X,
      Qt::CTRL | Qt::Key_C,
      Qt::CTRL | Qt::Key_A,
      Qt::CTRL | Qt::Key_Z,
      Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
      Qt::SHIFT | Qt::Key_Insert,
      Qt::CTRL | Qt::Key_Insert,
      Qt::SHIFT | Qt::Key_Delete,
      Qt::CTRL | Qt::Key_Delete,
      Qt::CTRL | Qt::Key_Backspace,
      Qt::ALT | Qt::Key_Down,
      Qt::ALT | Qt::Key_Up,
      Qt::Key_PageUp,
      Qt::Key_PageDown,
      Qt::Key_Home,
      Qt::Key_End,
      Qt::SHIFT | Qt::Key_Home,
      Qt::SHIFT | Qt::Key_End,
      Qt::CTRL | Qt::Key_Left,
      Qt::CTRL | Qt::Key_Right,
      Qt::Key_F4,
      Qt::Key_Insert,
      Qt::Key_A,
      Qt::SHIFT | Qt::Key_A,
      Qt::Key_Period,
  };
  for (QKeyCombination key : used) {
    QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    // -1 means that the key belongs to no button.
    EXPECT_EQ(ui::NavigatorButtonForKey(event), -1) << QKeySequence(key).toString().toStdString();
  }
  // Each button has a key of its own, found again from its key press (the
  // keypad's Enter counting as Return).
  for (int button = 0; button < Nav::kButtonCount; ++button) {
    const QKeyCombination key = ui::NavigatorKey(button)[0];
    QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    // Since every button must be found under its own number, two buttons sharing a key would fail
    // for one of them.
    EXPECT_EQ(ui::NavigatorButtonForKey(event), button) << button;
  }
  // Qt gives the keypad's Enter its own key code and adds KeypadModifier, so a plain comparison
  // with Return would miss it.
  QKeyEvent keypadEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(ui::NavigatorButtonForKey(keypadEnter), Nav::nbPost);
}

}  // namespace
}  // namespace controlstest
