// The flag check box: the state each stored flag shows, what a click on each
// state stores, and a new participant left unclicked.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "PaneFixture.h"

namespace controlstest {
namespace {

using data::TDataSetState;
using Nav = ui::TDBNavigator;

// Tests that need records call Store first and then Open, which leaves the table on the first of
// them; the controls, the table and the list of failures come from PaneFixture.
class DBCheckBoxTest : public PaneFixture {
 protected:
  // Aims at the left edge, where the square is drawn, because the default target, the centre, may
  // lie beyond the caption.
  void ClickBox() { QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2)); }
};

TEST_F(DBCheckBoxTest, StoredFlagGivesTheState) {
  const struct {
    std::optional<std::string> flag;
    Qt::CheckState state;
  } cases[] = {
      {"I", Qt::Checked},
      {"i", Qt::Checked},
      {"H", Qt::Unchecked},
      {"h", Qt::Unchecked},
      {std::nullopt, Qt::PartiallyChecked},
      {"X", Qt::PartiallyChecked},
  };
  std::vector<Row> rows;
  // Keys 1 to 6 follow the order of the cases, so the loop below can step through table and cases
  // together.
  for (int i = 0; i < 6; ++i) rows.push_back({i + 1, "P", cases[i].flag});
  Store(rows);
  Open();
  for (const auto& c : cases) {
    EXPECT_EQ(check->checkState(), c.state) << "flag " << c.flag.value_or("null");
    table.Next();
  }
}

TEST_F(DBCheckBoxTest, ValueListsAreSplitTrimmedAndCaseBlind) {
  // Splitting trims spaces and tabs but keeps the case: "\tyes " becomes "yes" and "Igen" stays as
  // written. Case is ignored only in StateOfText.
  const QStringList checked = ui::TDBCheckBox::SplitValues(" Igen ;I;\tyes ");
  EXPECT_EQ(checked, (QStringList{"Igen", "I", "yes"}));
  const QStringList unchecked = ui::TDBCheckBox::SplitValues("Nem;H");
  EXPECT_EQ(ui::TDBCheckBox::StateOfText("IGEN", checked, unchecked), Qt::Checked);
  EXPECT_EQ(ui::TDBCheckBox::StateOfText("nem", checked, unchecked), Qt::Unchecked);
  // Folding ASCII letters alone would not match this pair and would give the grey state.
  EXPECT_EQ(ui::TDBCheckBox::StateOfText(QString::fromUtf8("ŐRY"), {QString::fromUtf8("őry")}, {}), Qt::Checked);
  // An entry must match as a whole; the beginning of "Igen" is not enough.
  EXPECT_EQ(ui::TDBCheckBox::StateOfText("Ig", checked, unchecked), Qt::PartiallyChecked);
}

TEST_F(DBCheckBoxTest, ClickStoresTheFirstValueAndNeverGrey) {
  const struct {
    std::optional<std::string> before;
    Qt::CheckState shown;
    std::optional<std::string> stored;
  } cases[] = {
      {std::nullopt, Qt::Checked, "I"},
      {"I", Qt::Unchecked, "H"},
      {"h", Qt::Checked, "I"},
  };
  Store({{1, "A", cases[0].before}, {2, "B", cases[1].before}, {3, "C", cases[2].before}});
  Open();
  // Next at the end of each pass brings up the record for the following case. On the third there
  // is no further record, yet the changed flag must still be stored.
  for (int i = 0; i < 3; ++i) {
    ClickBox();
    EXPECT_EQ(table.State(), TDataSetState::Edit);
    EXPECT_EQ(check->checkState(), cases[i].shown);
    EXPECT_EQ(QApplication::focusWidget(), check);
    Press(*navigator, Nav::nbNext);  // leaving the record collects and posts it
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Stored("ELOADO", i + 1), cases[i].stored);
  }
}

TEST_F(DBCheckBoxTest, EscReloadsAndBrowsingRefusesClicks) {
  Store({{1, "A", "H"}});
  Open();
  check->setFocus(Qt::TabFocusReason);
  QTest::keyClick(check, Qt::Key_Space);
  ASSERT_EQ(check->checkState(), Qt::Checked);
  QTest::keyClick(check, Qt::Key_Escape);
  EXPECT_EQ(check->checkState(), Qt::Unchecked);
  EXPECT_FALSE(check->Modified());
  // Cancel ends the edit that Space began, so the Edit state expected below can only come from
  // Backspace.
  Press(*navigator, Nav::nbCancel);
  QTest::keyClick(check, Qt::Key_Backspace);  // edit request alone
  EXPECT_EQ(table.State(), TDataSetState::Edit);
  EXPECT_EQ(check->checkState(), Qt::Unchecked);
}

TEST_F(DBCheckBoxTest, ClickIsDroppedWhileAnEditKeepsTheFocus) {
  Store({{1, "A", "I"}});
  Open();
  edit1->setFocus(Qt::TabFocusReason);
  // Pasted, because a letter typed into this integer field is refused at the key and the bad text
  // would never get in.
  QApplication::clipboard()->setText("1a");
  QTest::keyClick(edit1, Qt::Key_V, Qt::ControlModifier);
  ClickBox();  // the edit refuses "1a" on leaving and keeps the focus
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), edit1);
  // Still the stored "I": the click has neither toggled the box nor marked it as changed.
  EXPECT_EQ(check->checkState(), Qt::Checked);
  EXPECT_FALSE(check->Modified());
}

TEST_F(DBCheckBoxTest, NewParticipantNeverClickedIsPostedWithNullFlag) {
  Store({{1, "A", "I"}});
  Open();
  Press(*navigator, Nav::nbInsert);
  ASSERT_EQ(table.State(), TDataSetState::Insert);
  EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
  edit1->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(edit1, "7");
  // Tab leaves the number field and puts the caret in the name field, where the next keys go.
  QTest::keyClick(edit1, Qt::Key_Tab);
  QTest::keyClicks(edit2, "Uj");
  Press(*navigator, Nav::nbPost);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(Stored("NEV", 7), "Uj");
  // The grey box must leave the flag null; an "H" here would mean that an untouched box had been
  // written as unchecked.
  EXPECT_EQ(Stored("ELOADO", 7), std::nullopt);
  EXPECT_EQ(StoredCount(), 2);
}

TEST_F(DBCheckBoxTest, ArrowKeysMoveTheFocusAlongTheTabOrder) {
  Store({{1, "A", "I"}});
  Open();
  check->setFocus(Qt::TabFocusReason);
  QTest::keyClick(check, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), navigator);
  QTest::keyClick(navigator, Qt::Key_Right);
  EXPECT_EQ(navigator->FocusedButton(), Nav::nbPrior);
  QTest::keyClick(navigator, Qt::Key_Left);
  // The second Left finds no button before the first and must stay there, neither wrapping round
  // nor leaving the navigator.
  QTest::keyClick(navigator, Qt::Key_Left);
  EXPECT_EQ(navigator->FocusedButton(), Nav::nbFirst);
}

}  // namespace
}  // namespace controlstest
