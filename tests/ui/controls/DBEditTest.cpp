// Field edits of the participant pane: the edit request, refused keys, a
// failed write on leaving, Esc, null on an empty text, and Post from the
// navigator while an edit still holds a changed text.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "PaneFixture.h"
#include "ui/controls/Beep.h"

namespace controls_test {
namespace {

using data::TDataSetState;
using Nav = ui::TDBNavigator;

class DBEditTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    Store({{1, "Alma", "I"}, {2, "Barack", "H"}, {3, "Citrom", std::nullopt}});
    Open();
  }
};

TEST_F(DBEditTest, TypingOneLetterStartsEditing) {
  edit2->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(edit2->isReadOnly());
  QTest::keyClick(edit2, Qt::Key_End);
  QTest::keyClick(edit2, Qt::Key_X);
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  EXPECT_EQ(edit2->text(), "Almax");
  EXPECT_TRUE(edit2->Modified());
  EXPECT_TRUE(navigator->ButtonEnabled(Nav::nbPost));
  EXPECT_TRUE(navigator->ButtonEnabled(Nav::nbCancel));
  EXPECT_FALSE(navigator->ButtonEnabled(Nav::nbEdit));
}

TEST_F(DBEditTest, LetterInIntegerFieldBeepsAndChangesNothing) {
  edit1->setFocus(Qt::TabFocusReason);
  const int beeps = ui::BeepCount();
  QTest::keyClick(edit1, Qt::Key_A);
  EXPECT_EQ(ui::BeepCount(), beeps + 1);
  EXPECT_EQ(edit1->text(), "1");
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_FALSE(edit1->Modified());
}

TEST_F(DBEditTest, PastedBadNumberIsRefusedOnTabAndKeepsTheFocus) {
  edit1->setFocus(Qt::TabFocusReason);
  QApplication::clipboard()->setText("12a");
  QTest::keyClick(edit1, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(edit1->text(), "12a");
  QTest::keyClick(edit1, Qt::Key_Tab);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "'12a' is not a valid integer value for field 'RAZON'");
  EXPECT_EQ(QApplication::focusWidget(), edit1);
  EXPECT_EQ(edit1->selectedText(), "12a");
  EXPECT_TRUE(edit1->Modified());
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  // Post tries the same text again and is refused the same way.
  ClickButton(Nav::nbPost);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(table.State(), TDataSetState::Edit);
}

TEST_F(DBEditTest, EscRestoresTheFieldAndKeepsEditState) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(edit2, "Korte");
  ASSERT_EQ(edit2->text(), "Korte");
  QTest::keyClick(edit2, Qt::Key_Escape);
  EXPECT_EQ(edit2->text(), "Alma");
  EXPECT_EQ(edit2->selectedText(), "Alma");
  EXPECT_FALSE(edit2->Modified());
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  ClickButton(Nav::nbCancel);
  EXPECT_EQ(table.State(), TDataSetState::Browse);
}

TEST_F(DBEditTest, ClearedTextWritesNullOnLeaving) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(edit2, Qt::Key_Delete);  // the whole text is selected on entry
  ASSERT_EQ(edit2->text(), "");
  QTest::keyClick(edit2, Qt::Key_Tab);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(table.FindField("NEV")->IsNull());
  ClickButton(Nav::nbPost);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Stored("NEV", 1), std::nullopt);
}

TEST_F(DBEditTest, PostWithTheCaretInAChangedEditWritesAndPosts) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(edit2, "Szilva");
  edit2->setCursorPosition(3);
  ClickButton(Nav::nbPost);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_EQ(Stored("NEV", 1), "Szilva");
  EXPECT_EQ(QApplication::focusWidget(), edit2);
  EXPECT_EQ(edit2->cursorPosition(), 3);
  EXPECT_FALSE(edit2->Modified());
}

TEST_F(DBEditTest, AccentedLettersAreTypedAndStored) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::sendKeyEvent(QTest::Click, edit2, Qt::Key_unknown, QString::fromUtf8("ő"), Qt::NoModifier);
  QTest::keyClick(edit2, Qt::Key_Tab);
  ClickButton(Nav::nbPost);
  EXPECT_EQ(Stored("NEV", 1), "ő");
}

TEST_F(DBEditTest, LengthLimitComesFromTheStringField) {
  EXPECT_EQ(edit2->maxLength(), 30);
  edit2->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(edit1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  edit1->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(edit1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  edit1->setFont(font);
  edit1->AfterScale();
  EXPECT_EQ(edit1->height(), 21);
}

}  // namespace
}  // namespace controls_test
