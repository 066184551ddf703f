// Field edits of the participant pane: the edit request, refused keys, a
// failed write on leaving, Esc, null on an empty text, and Post from the
// navigator while an edit still holds a changed text.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QStyleHints>
#include <QTest>

#include "PaneFixture.h"
#include "ui/controls/Beep.h"

namespace controlstest {
namespace {

using data::TDataSetState;
using Nav = ui::TDBNavigator;

class DBEditTest : public PaneFixture {
 protected:
  void SetUp() override {
    PaneFixture::SetUp();
    Store({{1, "Alma", "I"}, {2, "Barack", "H"}, {3, "Citrom", std::nullopt}});
    Open();
  }
};

TEST_F(DBEditTest, TypingOneLetterStartsEditing) {
  edit2->setFocus(Qt::TabFocusReason);
  ASSERT_FALSE(edit2->Writable());
  QTest::keyClick(edit2, Qt::Key_End);
  QTest::keyClick(edit2, Qt::Key_X);
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  EXPECT_EQ(edit2->text(), "Almax");
  EXPECT_TRUE(edit2->Modified());
  EXPECT_TRUE(navigator->ButtonEnabled(Nav::nbPost));
  EXPECT_TRUE(navigator->ButtonEnabled(Nav::nbCancel));
  EXPECT_FALSE(navigator->ButtonEnabled(Nav::nbEdit));
}

// How many different pictures the box shows over a few blinks of its caret:
// one when no caret is drawn, two when it blinks.
int DistinctPictures(QWidget* box) {
  QGuiApplication::styleHints()->setCursorFlashTime(100);  // on and off every 50 ms
  std::vector<QImage> seen;
  for (int i = 0; i < 12; ++i) {
    QTest::qWait(20);
    const QImage picture = box->grab().toImage();
    if (std::find(seen.begin(), seen.end(), picture) == seen.end()) seen.push_back(picture);
  }
  return static_cast<int>(seen.size());
}

// The caret shows in a focused box in browse state too, with its text
// selected (entered by Tab) or not (the caret moved with End), in every
// field kind; the box still cannot change its text there.
TEST_F(DBEditTest, TheCaretIsDrawnWhileBrowsing) {
  for (ui::TDBEdit* edit : {edit1, edit2, edit3}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_FALSE(edit->Writable());
    EXPECT_EQ(DistinctPictures(edit), 2) << "text selected";
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->selectedText(), "");
    EXPECT_EQ(DistinctPictures(edit), 2) << "caret at the end";
  }
  // Without the focus no caret blinks.
  edit2->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(DistinctPictures(edit1), 1);
}

// In browse state nothing but the edit request changes the text: keys that
// would delete or insert without asking, a drop of text, a letter with Alt
// or Ctrl.
TEST_F(DBEditTest, NothingChangesTheTextWhileBrowsingWithoutTheEditRequest) {
  struct Press {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers;
  };
  std::vector<Press> presses = {
      {Qt::Key_X, "x", Qt::AltModifier},
      {Qt::Key_X, "x", Qt::ControlModifier | Qt::AltModifier},
      {Qt::Key_X, "x", Qt::MetaModifier},
  };
  for (QKeySequence::StandardKey command : {QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
    for (const QKeySequence& binding : QKeySequence::keyBindings(command)) {
      const QKeyCombination combination = binding[0];
      // Backspace and Delete with any modifier are edit-request keys: they ask.
      if (combination.key() == Qt::Key_Backspace || combination.key() == Qt::Key_Delete) continue;
      presses.push_back({combination.key(), {}, combination.keyboardModifiers()});
    }
  }
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(edit2, Qt::Key_End);
  QTest::keyClick(edit2, Qt::Key_Left);  // text on both sides of the caret
  for (const Press& press : presses) {
    QTest::sendKeyEvent(QTest::Click, edit2, press.key, press.text, press.modifiers);
    const std::string name = QKeySequence(press.key | press.modifiers).toString().toStdString();
    EXPECT_EQ(edit2->text(), "Alma") << name;
    EXPECT_EQ(table.State(), TDataSetState::Browse) << name;
  }

  QMimeData dropped;
  dropped.setText("Dropped");
  const QPoint inside = edit2->rect().center();
  QDragEnterEvent enter(inside, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit2, &enter);
  QDropEvent drop(inside, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit2, &drop);
  EXPECT_EQ(edit2->text(), "Alma");
  EXPECT_FALSE(edit2->Modified());
  EXPECT_EQ(table.State(), TDataSetState::Browse);

  // An input method replacing text before the caret without committing any.
  QInputMethodEvent replacing;
  replacing.setCommitString({}, -2, 2);
  QApplication::sendEvent(edit2, &replacing);
  EXPECT_EQ(edit2->text(), "Alma");
  EXPECT_FALSE(edit2->Modified());
  EXPECT_EQ(table.State(), TDataSetState::Browse);

  // In edit state a letter with Alt or Ctrl is still no typed character.
  QTest::keyClick(edit2, Qt::Key_Y);
  ASSERT_EQ(edit2->text(), "Almya");
  for (const Press& press : {presses[0], presses[1]}) {
    QTest::sendKeyEvent(QTest::Click, edit2, press.key, press.text, press.modifiers);
    EXPECT_EQ(edit2->text(), "Almya");
  }
}

// Keys pressed as the bindings of a standard command, each with its
// modifiers; Backspace and Delete with any modifier (Alt+Backspace undoes)
// are edit-request keys, which ask first.
void PressEachBinding(QWidget* box, QKeySequence::StandardKey command) {
  for (const QKeySequence& binding : QKeySequence::keyBindings(command)) {
    const QKeyCombination combination = binding[0];
    if (combination.key() == Qt::Key_Backspace || combination.key() == Qt::Key_Delete) continue;
    QTest::keyClick(box, combination.key(), combination.keyboardModifiers());
  }
}

// A posted edit leaves the box's undo history behind; in browse state
// neither undo nor redo may take the text back or forward.
TEST_F(DBEditTest, UndoAndRedoChangeNothingWhileBrowsing) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(edit2, Qt::Key_End);
  QTest::keyClicks(edit2, "xy");
  QTest::keyClick(edit2, Qt::Key_Backspace);
  QTest::keyClick(edit2, Qt::Key_Z, Qt::ControlModifier);  // the deletion undone: a redo waits
  ASSERT_EQ(edit2->text(), "Almaxy");
  Press(*navigator, Nav::nbPost);
  ASSERT_TRUE(failures.empty());
  ASSERT_EQ(table.State(), TDataSetState::Browse);
  ASSERT_EQ(Stored("NEV", 1), "Almaxy");
  ASSERT_TRUE(edit2->isUndoAvailable());
  ASSERT_TRUE(edit2->isRedoAvailable());

  for (QKeySequence::StandardKey command : {QKeySequence::Undo, QKeySequence::Redo}) {
    SCOPED_TRACE(QKeySequence(command).toString().toStdString());
    PressEachBinding(edit2, command);
    EXPECT_EQ(edit2->text(), "Almaxy");
    EXPECT_FALSE(edit2->Modified());
    EXPECT_EQ(table.State(), TDataSetState::Browse);
  }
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
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "'12a' is not a valid integer value for field 'RAZON'");
  EXPECT_EQ(QApplication::focusWidget(), edit1);
  EXPECT_EQ(edit1->selectedText(), "12a");
  EXPECT_TRUE(edit1->Modified());
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  // Post tries the same text again and is refused the same way.
  Press(*navigator, Nav::nbPost);
  EXPECT_EQ(failures.size(), 2u);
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
  Press(*navigator, Nav::nbCancel);
  EXPECT_EQ(table.State(), TDataSetState::Browse);
}

TEST_F(DBEditTest, ClearedTextWritesNullOnLeaving) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(edit2, Qt::Key_Delete);  // the whole text is selected on entry
  ASSERT_EQ(edit2->text(), "");
  QTest::keyClick(edit2, Qt::Key_Tab);
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(table.FindField("NEV")->IsNull());
  Press(*navigator, Nav::nbPost);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(Stored("NEV", 1), std::nullopt);
}

TEST_F(DBEditTest, PostWithTheCaretInAChangedEditWritesAndPosts) {
  edit2->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(edit2, "Szilva");
  edit2->setCursorPosition(3);
  Press(*navigator, Nav::nbPost);
  EXPECT_TRUE(failures.empty());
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
  Press(*navigator, Nav::nbPost);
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
}  // namespace controlstest
