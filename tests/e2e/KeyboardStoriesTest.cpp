// The window from the keyboard alone, on both drivers: every key goes to the
// control that has the focus, reached by Tab, and the navigator keys work
// the navigator of that control's pane (the navigators themselves are no tab
// stops). Demo rows as in UserStoriesTest.cpp.
#include <QMessageBox>

#include "Drivers.h"
#include "UserStory.h"
#include "ui/controls/DBCheckBox.h"
#include "ui/controls/NavigatorKeys.h"

namespace {

using namespace e2e;

class KeyboardStory : public UserStory {
 protected:
  // The window is active again once a box it showed has closed.
  static QWidget* Focused() {
    QApplication::processEvents();
    return QApplication::focusWidget();
  }
  // A key pressed where the focus is.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = Focused();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
  }
  // The key of a navigator button, pressed where the focus is.
  static void Command(int button) {
    const QKeyCombination key = ui::NavigatorKey(button)[0];
    Key(key.key(), key.keyboardModifiers());
  }
  // Tab until `name` has the focus; fails after a whole round.
  void TabTo(const std::string& name) {
    for (int i = 0; i <= 10 && Focused() != Control(name); ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), Control(name)) << name;
  }
};

TEST_P(KeyboardStory, APresentationsPresenterIsChosenAndPosted) {
  OpenWindow();
  TabTo("DBLookupComboBox1");
  Command(Nav::nbNext);
  Command(Nav::nbNext);
  ASSERT_EQ(Get<ui::TDBEdit>("DBEdit4").text(), "3");
  auto& presenter = Get<ui::TDBLookupComboBox>("DBLookupComboBox1");
  EXPECT_EQ(presenter.Text(), QString::fromUtf8("Nagy Zsófia"));
  Key(Qt::Key_Down);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Edit);
  Command(Nav::nbPost);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  EXPECT_EQ(Stored().Presenter(3), 6);
  EXPECT_EQ(Focused(), &presenter);  // a command leaves the focus where it was
  // Cancel from the keyboard undoes the next choice.
  Key(Qt::Key_Down);
  Command(Nav::nbCancel);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  EXPECT_EQ(presenter.Text(), QString::fromUtf8("Horváth Ildikó"));
  EXPECT_EQ(Stored().Presenter(3), 6);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_P(KeyboardStory, AnAttendanceRowIsMadeAndPosted) {
  OpenWindow();
  const long long before = Stored().Count("THALLGAT");
  TabTo("DBLookupComboBox3");
  Command(Nav::nbInsert);
  ASSERT_EQ(Table("TableHallgat").State(), TDataSetState::Insert);
  Type(*Focused(), "Mol");
  EXPECT_EQ(Participant().Text(), QString::fromUtf8("Molnár Péter"));
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(Focused(), &Presentation());
  Type(*Focused(), QString::fromUtf8("Régi m"));
  EXPECT_EQ(Presentation().Text(), QString::fromUtf8("Régi magyar ételek"));
  EXPECT_EQ(Stored().Count("THALLGAT"), before);
  Command(Nav::nbPost);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Browse);
  EXPECT_TRUE(Stored().HasAttendance(9, 6));
  EXPECT_EQ(Stored().Count("THALLGAT"), before + 1);
}

// From every control a navigator key moves that control's pane alone:
// Last there, First back; the other panes stay on their first records.
TEST_P(KeyboardStory, EveryControlWorksTheNavigatorOfItsOwnPane) {
  OpenWindow();
  const struct {
    const char* control;
    const char* table;
  } cases[] = {
      {"DBEdit1", "Table1"},
      {"DBEdit2", "Table1"},
      {"DBEdit3", "Table1"},
      {"DBCheckBox1", "Table1"},
      {"DBNavigator1", "Table1"},
      {"DBEdit4", "Table2"},
      {"DBEdit5", "Table2"},
      {"DBEdit6", "Table2"},
      {"DBLookupComboBox1", "Table2"},
      {"DBLookupComboBox2", "TableHallgat"},
      {"DBLookupComboBox3", "TableHallgat"},
  };
  for (const auto& c : cases) {
    if (std::string(c.control) == "DBNavigator1") {
      TabTo("DBCheckBox1");
      Key(Qt::Key_Up);  // the one way a navigator gets the focus
    } else {
      TabTo(c.control);
    }
    ASSERT_EQ(Focused(), Control(c.control)) << c.control;
    Command(Nav::nbLast);
    for (const char* table : {"Table1", "Table2", "TableHallgat"}) {
      EXPECT_EQ(Table(table).Eof(), std::string(table) == c.table) << c.control << " " << table;
    }
    Command(Nav::nbFirst);
    EXPECT_TRUE(Table(c.table).Bof()) << c.control;
    Command(Nav::nbNext);
    Command(Nav::nbPrior);
    Command(Nav::nbPrior);  // back on the first record; this one finds no further
    EXPECT_TRUE(Table(c.table).Bof()) << c.control;
    EXPECT_EQ(Table(c.table).State(), TDataSetState::Browse) << c.control;
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// A key does what a click does and no more: a disabled button does nothing,
// Delete asks first, Edit and Refresh act, a typed name is posted.
TEST_P(KeyboardStory, AKeyActsExactlyAsAClickOnItsButton) {
  OpenWindow();
  TabTo("DBEdit2");
  Command(Nav::nbPost);  // disabled while browsing: no failure
  Command(Nav::nbCancel);
  Command(Nav::nbPrior);  // disabled on the first record
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Browse);

  Command(Nav::nbEdit);
  EXPECT_EQ(Table("Table1").State(), TDataSetState::Edit);
  Key(Qt::Key_End);
  Type(*Focused(), "x");
  Command(Nav::nbPost);
  EXPECT_EQ(Stored().Name(1), kFirstName.toStdString() + "x");
  Command(Nav::nbRefresh);
  EXPECT_EQ(Get<ui::TDBEdit>("DBEdit2").text(), kFirstName + "x");

  const long long participants = Stored().Count("TRESZTVEVO");
  QString asked;
  AnswerNextBox([&](QMessageBox& box) {
    asked = box.text();
    box.reject();
  });
  Command(Nav::nbDelete);
  EXPECT_EQ(asked, "Delete record?");
  EXPECT_EQ(Stored().Count("TRESZTVEVO"), participants);
  AnswerNextBox("OK");
  Command(Nav::nbDelete);
  EXPECT_EQ(Stored().Count("TRESZTVEVO"), participants - 1);
  EXPECT_EQ(Focused(), Control("DBEdit2"));
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// An open list keeps its keys: Ctrl+End there is End (the last row
// highlighted, the record not moved) and Ctrl+Enter accepts, posting nothing.
TEST_P(KeyboardStory, AnOpenListKeepsEveryKey) {
  OpenWindow();
  TabTo("DBLookupComboBox3");
  Key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(Participant().ListVisible());
  Command(Nav::nbLast);
  EXPECT_TRUE(Participant().ListVisible());
  EXPECT_FALSE(Table("TableHallgat").Eof());
  Command(Nav::nbPost);
  EXPECT_FALSE(Participant().ListVisible());
  EXPECT_EQ(Table("TableHallgat").State(), TDataSetState::Edit);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

INSTANTIATE_TEST_SUITE_P(Drivers, KeyboardStory, ::testing::ValuesIn(testsupport::driversUnderTest()),
                         [](const auto& info) { return info.param; });

}  // namespace
