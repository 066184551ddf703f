// The presenter lookup box DBLookupComboBox1 in the real window, on a real
// SQLite database: shown text, choosing by keys, typing and mouse, the
// drop-down list, and the failures at start-up.
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cstdio>
#include <functional>

#include "LookupFixture.h"
#include "data/fields/Fields.h"
#include "ui/controls/LookupList.h"

namespace engine {
// Readable values in failure messages.
void PrintTo(const Value& v, std::ostream* os) {
  // The kind is asked before each accessor is called, and the last branch keeps every other kind
  // printable.
  if (v.isNull()) *os << "null";
  else if (v.isInteger()) *os << v.asInteger();
  else if (v.isText()) *os << '"' << v.asText() << '"';
  else *os << "(value)";
}
}  // namespace engine

// Stands in the global namespace because the test library finds PrintTo through the namespace of
// the argument's type, and QString lives there. The one for Value is inside engine for the same
// reason.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace controlstest {
namespace {

using data::TDataSetState;
using engine::Value;

Value Id(int razon) { return Value::integer(razon); }

QString Name(int razon) {
  // Takes the expected name from the test data and not from the database, so it does not rest on
  // the lookup being tested. An unknown key gives an empty string.
  for (const Participant& p : ThreePresenters().participants)
    if (p.razon == razon) return QString::fromStdString(p.nev);
  return {};
}

TEST_F(LookupFixture, ShowsTheNameOfAListedPresenterOnly) {
  Open(ThreePresenters());
  const struct {
    int eazon;
    const char* text;
  } cases[] = {{10, "Szabó Csaba"}, {20, ""}, {30, ""}, {40, ""}, {50, "Kovács Anna"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eazon);
    ShowPresentation(c.eazon);
    EXPECT_EQ(Box().Text().toStdString(), c.text);
  }
}

TEST_F(LookupFixture, AnUnlistedPresenterIsKeptThroughAPost) {
  Open(ThreePresenters());
  data::TTable& presentations = Table("Table2");
  for (int eazon : {20, 30, 40}) {
    SCOPED_TRACE(eazon);
    ShowPresentation(eazon);
    presentations.Edit();
    // Changes a field the lookup box has nothing to do with, so the Post writes the record while
    // the box shows no name. The empty text must not be taken for a choice of nobody and overwrite
    // the key.
    presentations.FieldByName("CIM").SetText("Átírt cím");
    presentations.Post();
    EXPECT_EQ(Box().Text(), "");
  }
  // Eloado() gives an empty string for null, so 20 is still without a presenter and the other two
  // keep their keys.
  EXPECT_EQ(Eloado(20), "");
  EXPECT_EQ(Eloado(30), "2");
  EXPECT_EQ(Eloado(40), "99");
  EXPECT_EQ(Stored("SELECT CIM FROM TELOADAS WHERE EAZON = 40"), "Átírt cím");
}

TEST_F(LookupFixture, APresenterFlaggedHKeepsHisNameUntilLookedUpAgain) {
  Open(ThreePresenters());
  ShowPresentation(10);
  data::TTable& participants = Table("Table1");
  participants.First();
  while (participants.FieldByName("RAZON").Value() != Id(3)) participants.Next();
  participants.Edit();
  // Takes participant 3 out of the presenters while presentation 10 still names him.
  participants.FieldByName("ELOADO").SetText("H");
  participants.Post();
  Table("Table2").Refresh();  // the same value again: no new lookup
  EXPECT_EQ(Box().Text(), "Szabó Csaba");

  Table("Table2").Next();  // another presenter, then back
  Table("Table2").Prior();
  EXPECT_EQ(Box().Text(), "");
  // Only the name is gone. The key is still the record's own value, so an unlisted presenter is
  // not lost by being shown.
  EXPECT_EQ(Box().KeyValue(), Id(3));
}

TEST_F(LookupFixture, UpAndDownInTheClosedBoxChooseAndEdit) {
  Open(ThreePresenters());
  // The cases build on one another, because each one posts. Presentation 50 stays on 1 in the
  // first case and goes from 1 to 3 in the second; 60 stays on 4 and then goes up to 3.
  const struct {
    int eazon;
    Qt::Key key;
    int chosen;
  } cases[] = {
      {50, Qt::Key_Up, 1},    // first presenter: stays
      {50, Qt::Key_Down, 3},  //
      {60, Qt::Key_Down, 4},  // last presenter: stays
      {60, Qt::Key_Up, 3},    //
      {20, Qt::Key_Down, 1},  // none: the first presenter
      {40, Qt::Key_Up, 1},    // not listed: the first presenter
  };
  data::TTable& presentations = Table("Table2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eazon);
    ShowPresentation(c.eazon);
    PressKey(c.key);
    // The key begins an edit even where the choice stays on the same presenter.
    EXPECT_EQ(presentations.State(), TDataSetState::Edit);
    EXPECT_EQ(Box().KeyValue(), Id(c.chosen));
    EXPECT_EQ(Box().Text(), Name(c.chosen));
    presentations.Post();
    EXPECT_EQ(Eloado(c.eazon), std::to_string(c.chosen));
  }
  EXPECT_TRUE(failures.empty());
}

TEST_F(LookupFixture, UpOrDownOnALockedRecordReportsTheRefusal) {
  Open(ThreePresenters());
  ShowPresentation(10);
  // Locked only after the record is shown, so the refusal meets the key press that tries to begin
  // the edit. The record must then still be in Browse with presenter 3, and the refusal must be
  // reported exactly once.
  LockPresentation(10);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  EXPECT_EQ(Box().KeyValue(), Id(3));
  EXPECT_EQ(Box().Text(), "Szabó Csaba");
  // The list cursor has moved on all the same.
  EXPECT_EQ(Table("Table3").FieldByName("RAZON").Value(), Id(4));
}

TEST_F(LookupFixture, UpOrDownWithoutPresentersWritesNull) {
  EventData data = ThreePresenters();
  // With every flag at "H" the list is empty. The key then has nobody to choose and replaces the
  // stored presenters, 3 for presentation 10 and 1 for 50, with null.
  for (Participant& p : data.participants) p.eloado = "H";
  Open(data);
  data::TTable& presentations = Table("Table2");
  for (const auto& [eazon, key] : {std::pair{10, Qt::Key_Up}, std::pair{50, Qt::Key_Down}}) {
    SCOPED_TRACE(eazon);
    ShowPresentation(eazon);
    PressKey(key);
    EXPECT_EQ(presentations.State(), TDataSetState::Edit);
    EXPECT_TRUE(presentations.FieldByName("ELOADO").IsNull());
    presentations.Post();
    EXPECT_EQ(Eloado(eazon), "");
  }
}

TEST_F(LookupFixture, ChoosingWhilePresentationsAreEmptyInserts) {
  EventData data = ThreePresenters();
  // Without a presentation there is no record to edit, so the choice starts a new one.
  data.presentations.clear();
  Open(data);
  FocusBox();
  Type("t");
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Insert);
  EXPECT_EQ(Table("Table2").FieldByName("ELOADO").Value(), Id(4));
  EXPECT_EQ(Box().Text(), "Tóth Dóra");
}

TEST_F(LookupFixture, TypingChoosesAtOnceButInTheOpenListOnlyHighlights) {
  Open(ThreePresenters());
  ShowPresentation(10);
  FocusBox();
  Type("t");
  EXPECT_EQ(Box().KeyValue(), Id(4));
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Edit);

  PressKey(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(Box().ListVisible());
  // The letter moves the highlight to 1 while the key stays at 4, the choice made by "t" in the
  // closed box. Return then carries the highlight over into the record, and the Post stores it.
  Type("k");
  EXPECT_EQ(Box().List().Highlight(), Id(1));
  EXPECT_EQ(Box().KeyValue(), Id(4));

  PressKey(Qt::Key_Return);
  EXPECT_FALSE(Box().ListVisible());
  EXPECT_EQ(Box().KeyValue(), Id(1));
  Table("Table2").Post();
  EXPECT_EQ(Eloado(10), "1");
}

// A letter with Alt or Ctrl is a command, not a typed character: no search
// and no choice, with the list closed or open.
TEST_F(LookupFixture, ALetterWithAltOrCtrlIsNoTypedCharacter) {
  Open(ThreePresenters());
  ShowPresentation(10);
  FocusBox();
  const Qt::KeyboardModifiers modifiers[] = {Qt::AltModifier, Qt::ControlModifier,
                                             Qt::ControlModifier | Qt::AltModifier};
  for (Qt::KeyboardModifiers held : modifiers) {
    SCOPED_TRACE(static_cast<int>(held));
    // "t" would choose Tóth Dóra (4), "k" Kovács Anna (1).
    QTest::sendKeyEvent(QTest::Click, &Box(), Qt::Key_T, QStringLiteral("t"), held);
    EXPECT_EQ(Box().KeyValue(), Id(3));
    EXPECT_EQ(Box().SearchText(), "");
    EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);

    PressKey(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Box().ListVisible());
    QTest::sendKeyEvent(QTest::Click, &Box(), Qt::Key_K, QStringLiteral("k"), held);
    // The highlight is still on the current presenter, so the Return that follows accepts 3 again
    // and not 1.
    EXPECT_EQ(Box().List().Highlight(), Id(3));
    PressKey(Qt::Key_Return);
    EXPECT_EQ(Box().KeyValue(), Id(3));
    // Accepting may have begun an edit even with the same presenter, and the next round expects
    // the record in Browse after its first letter.
    Table("Table2").Cancel();
  }
  // The same letters without a modifier do search.
  Type("t");
  // Without this check a box that ignored every letter would pass the test.
  EXPECT_EQ(Box().KeyValue(), Id(4));
}

TEST_F(LookupFixture, SearchTextDropsMismatchesAndStartsAgainAfterAPause) {
  Open(ThreePresenters());
  ShowPresentation(20);
  FocusBox();
  Type("sx");  // "sx" matches nobody: the x is dropped
  EXPECT_EQ(Box().SearchText(), "s");
  // The dropped x leaves no trace, so this letter follows the "s" and makes "sz", which finds
  // presenter 3.
  Type("z");
  EXPECT_EQ(Box().SearchText(), "sz");
  EXPECT_EQ(Box().KeyValue(), Id(3));
  Wait(2000);
  Type("a");  // not more than 2 seconds: the text goes on
  EXPECT_EQ(Box().SearchText(), "sza");
  // One millisecond past the limit. A pause of exactly 2000 still let "sz" grow to "sza"; now "t"
  // stands alone and finds presenter 4, where "szat" would have matched nobody.
  Wait(2001);
  Type("t");
  EXPECT_EQ(Box().SearchText(), "t");
  EXPECT_EQ(Box().KeyValue(), Id(4));
}

// Backspace ends the search text: the next letter starts a new search
// ("t" then "k" would be one text that matches nobody).
TEST_F(LookupFixture, BackspaceStartsTheSearchAgain) {
  Open(ThreePresenters());
  ShowPresentation(20);
  FocusBox();
  Type("t");
  EXPECT_EQ(Box().KeyValue(), Id(4));
  PressKey(Qt::Key_Backspace);
  EXPECT_EQ(Box().SearchText(), "");
  Type("k");
  EXPECT_EQ(Box().SearchText(), "k");
  EXPECT_EQ(Box().KeyValue(), Id(1));
}

TEST_F(LookupFixture, AThirtyThirdLetterIsDropped) {
  const std::string name = "Abcdefghijklmnopqrstuvwxyzabcdefghij";  // 36 letters
  EventData data = ThreePresenters();
  data.participants.push_back({6, name, "I"});
  Open(data);
  ShowPresentation(20);
  FocusBox();
  // The 33rd letter also fits the name, so it is the limit of 32 that drops it and not a mismatch.
  // Presenter 6 is found all the same.
  Type(name.substr(0, 33));
  EXPECT_EQ(Box().SearchText().toStdString(), name.substr(0, 32));
  EXPECT_EQ(Box().KeyValue(), Id(6));
}

TEST_F(LookupFixture, EscapeOrTabInTheOpenListKeepThePresenter) {
  Open(ThreePresenters());
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Tab}) {
    SCOPED_TRACE(key);
    ShowPresentation(10);
    FocusBox();
    PressKey(Qt::Key_Down, Qt::AltModifier);
    // The highlight starts on 3, goes down to 4, back to 3 and up to 1. It has to end away from
    // the stored presenter, or an accepted highlight could not be told from a kept one.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Up);
    PressKey(Qt::Key_Up);
    EXPECT_EQ(Box().List().Highlight(), Id(1));
    PressKey(key);
    EXPECT_FALSE(Box().ListVisible());
    EXPECT_EQ(Box().KeyValue(), Id(3));
    // Moving about in the open list begins no edit, so closing it this way leaves nothing to
    // cancel.
    EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  }
}

// The open list is a window of its own under the box: when the box leaves
// that place, or the window its activation, the list closes without
// acceptance, however far the highlight had moved.
TEST_F(LookupFixture, TheOpenListClosesWhenTheWindowMovesResizesScrollsOrIsDeactivated) {
  Open(ThreePresenters());
  const QSize whole = form_->size();
  QWidget other;
  const struct {
    const char* what;
    QSize windowSize;  // the window's size while the list is open
    std::function<void()> act;
  } cases[] = {
      {"moved", whole, [&] { form_->move(form_->pos() + QPoint(15, 10)); }},
      {"resized", whole, [&] { form_->resize(whole - QSize(20, 20)); }},
      {"scrolled", QSize(400, 250),
       [&] {
         // The smaller window of this case gives the scroll bar a range; without one, the jump to
         // the maximum would move nothing.
         form_->ScrollArea()->verticalScrollBar()->setValue(form_->ScrollArea()->verticalScrollBar()->maximum());
       }},
      {"deactivated", whole,
       [&] {
         other.show();
         other.activateWindow();
         // Activation comes from the window system with a delay, so the case waits for it before
         // the list is checked.
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the case before. This has to be finished before the list opens, because each of these
    // changes could close it by itself.
    other.hide();
    form_->resize(c.windowSize);
    form_->ScrollArea()->verticalScrollBar()->setValue(0);
    ShowPresentation(10);
    FocusBox();
    PressKey(Qt::Key_Down, Qt::AltModifier);
    // Puts the highlight on 4, so an acceptance by mistake would show in the key, which must stay
    // 3.
    PressKey(Qt::Key_Down);
    ASSERT_TRUE(Box().ListVisible());
    ASSERT_EQ(Box().List().Highlight(), Id(4));
    c.act();
    QApplication::processEvents();
    EXPECT_FALSE(Box().ListVisible());
    // Checks the list window itself as well as what the box says about it.
    EXPECT_FALSE(Box().List().isVisible());
    EXPECT_EQ(Box().KeyValue(), Id(3));
    EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
  }
}

TEST_F(LookupFixture, TheListHasARowPerPresenter) {
  Open(ThreePresenters());
  ShowPresentation(10);
  FocusBox();
  PressKey(Qt::Key_Down, Qt::AltModifier);
  const ui::LookupList& list = Box().List();
  // One row for each participant who can be chosen; the ones flagged "H" have none.
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.FilledRows(), 3);
  EXPECT_EQ(list.RowText(0), "Kovács Anna");  // RAZON order
  EXPECT_EQ(list.RowText(2), "Tóth Dóra");
  // Rows count from 0, so this is the second one: presenter 3, whom presentation 10 names.
  EXPECT_EQ(list.HighlightedRow(), 1);
  EXPECT_EQ(list.width(), Box().width());
  // The list is a window of its own and its geometry is in screen coordinates, so the box's lower
  // edge has to be mapped to the screen first.
  EXPECT_EQ(list.geometry().top(), Box().mapToGlobal(QPoint(0, Box().height())).y());
}

TEST_F(LookupFixture, FocusedClosedBoxDrawsItsTextSelected) {
  Open(ThreePresenters());
  ShowPresentation(10);
  // Right of the name, left of the drop button.
  const int button = Box().style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Box());
  // The name is short enough to end before this point, so the pixel shows the background and not a
  // letter.
  const QPoint inText(Box().width() - button - 8, Box().height() / 2);
  const QColor highlight = Box().palette().color(QPalette::Highlight);
  EXPECT_NE(Box().grab().toImage().pixelColor(inText), highlight);
  FocusBox();
  EXPECT_EQ(Box().grab().toImage().pixelColor(inText), highlight);
  PressKey(Qt::Key_Down, Qt::AltModifier);
  // With the list open the selection is no longer drawn in the box, even though the box was
  // focused before.
  EXPECT_NE(Box().grab().toImage().pixelColor(inText), highlight);
}

TEST_F(LookupFixture, WithoutPresentersTheListHasSevenEmptyRows) {
  EventData data = ThreePresenters();
  for (Participant& p : data.participants) p.eloado = "H";
  Open(data);
  FocusBox();
  PressKey(Qt::Key_Down, Qt::AltModifier);
  // Seven is also the number of rows shown for a very long list, but here all of them are blank
  // and there is nothing to scroll.
  EXPECT_EQ(Box().List().RowCount(), 7);
  EXPECT_EQ(Box().List().FilledRows(), 0);
  EXPECT_FALSE(Box().List().ScrollBar()->isVisible());
}

TEST_F(LookupFixture, MouseClickOpensAndAClickInTheListChooses) {
  Open(ThreePresenters());
  ShowPresentation(20);
  FocusBox();
  QTest::mouseClick(&Box(), Qt::LeftButton, {}, Box().rect().center());
  ASSERT_TRUE(Box().ListVisible());
  ui::LookupList& list = Box().List();
  // Presentation 20 has no presenter, so no row is highlighted.
  EXPECT_EQ(list.HighlightedRow(), -1);

  // The middle of the third row: the border, two whole rows and half a row more.
  const QPoint third(10, ui::LookupList::kBorder + 2 * list.RowHeight() + list.RowHeight() / 2);
  QTest::mousePress(&list, Qt::LeftButton, {}, third);
  QTest::mouseRelease(&list, Qt::LeftButton, {}, third);
  EXPECT_FALSE(Box().ListVisible());
  EXPECT_EQ(Box().KeyValue(), Id(4));

  // A click elsewhere in the window closes the list without a choice.
  QTest::mouseClick(&Box(), Qt::LeftButton, {}, Box().rect().center());
  ASSERT_TRUE(Box().ListVisible());
  QTest::mouseClick(form_->ClientArea(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(Box().ListVisible());
  EXPECT_EQ(Box().KeyValue(), Id(4));
}

// A press while another control refuses to let the focus go opens nothing,
// and that control's refusal is reported once.
TEST_F(LookupFixture, PressWhileAnEditKeepsTheFocusOpensNothing) {
  Open(ThreePresenters());
  FocusBox();
  QWidget* length = form_->FindComponent("DBEdit6")->Widget();
  ASSERT_NE(length, nullptr);
  length->setFocus(Qt::TabFocusReason);
  // "1a" is no number, so the edit holds on to the focus when the box is pressed. Pasting puts
  // both characters in at once.
  QApplication::clipboard()->setText("1a");
  QTest::keyClick(length, Qt::Key_V, Qt::ControlModifier);
  QTest::mouseClick(&Box(), Qt::LeftButton, {}, Box().rect().center());
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(Box().ListVisible());
  EXPECT_EQ(QApplication::focusWidget(), length);
}

TEST_F(LookupFixture, DraggingIntoTheListChoosesWhereTheButtonIsReleased) {
  Open(ThreePresenters());
  FocusBox();
  // The second case relies on the first, which chose 4. It passes over presenter 1 in row 0 and
  // lets go beside the list, so the key must still be 4.
  const struct {
    int row;
    bool releasedOverList;
    int chosen;
  } cases[] = {{2, true, 4}, {0, false, 4}};  // released beside the list: no choice
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    QTest::mousePress(&Box(), Qt::LeftButton, {}, Box().rect().center());
    ASSERT_TRUE(Box().ListVisible());
    ui::LookupList& list = Box().List();
    // From the press to the release the mouse belongs to the box, so the moves are sent there and
    // a place in the list is converted to the box's coordinates.
    const QPoint row = Box().mapFromGlobal(
        list.mapToGlobal(QPoint(10, ui::LookupList::kBorder + c.row * list.RowHeight() + list.RowHeight() / 2)));
    QTest::mouseMove(&Box(), row);
    EXPECT_EQ(list.HighlightedRow(), c.row);
    // The row point lies 10 pixels inside the list, so adding its width and 20 more always ends to
    // the right of it.
    const QPoint release = c.releasedOverList ? row : row + QPoint(list.width() + 20, 0);
    QTest::mouseMove(&Box(), release);
    QTest::mouseRelease(&Box(), Qt::LeftButton, {}, release);
    EXPECT_FALSE(Box().ListVisible());
    EXPECT_EQ(Box().KeyValue(), Id(c.chosen));
  }
}

TEST_F(LookupFixture, HoldingThePointerBelowTheListStepsOnToTheLastPresenter) {
  Open(ThreePresenters());
  ShowPresentation(50);
  FocusBox();
  QTest::mousePress(&Box(), Qt::LeftButton, {}, Box().rect().center());
  ui::LookupList& list = Box().List();
  const QPoint first = Box().mapFromGlobal(list.mapToGlobal(QPoint(10, list.RowHeight() / 2)));
  QTest::mouseMove(&Box(), first);
  ASSERT_EQ(list.Highlight(), Id(1));
  const QPoint below = first + QPoint(0, list.height() + 40);
  QTest::mouseMove(&Box(), below);
  // No further mouse move is sent, so the way from 1 over 3 to 4 has to come from steps the box
  // makes by itself while the button is held.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.Highlight() == Id(4); }, 5000));
  QTest::mouseRelease(&Box(), Qt::LeftButton, {}, below);  // outside: no choice
  EXPECT_FALSE(Box().ListVisible());
  // The highlight reached 4, but a release outside the list accepts nothing.
  EXPECT_EQ(Box().KeyValue(), Id(1));
  EXPECT_EQ(Table("Table2").State(), TDataSetState::Browse);
}

TEST_F(LookupFixture, TheListOpensAboveTheBoxAtTheBottomOfTheScreen) {
  Open(ThreePresenters());
  FocusBox();
  const QRect screen = Box().screen()->geometry();
  const int boxBottom = Box().mapToGlobal(QPoint(0, Box().height())).y();
  // Leaves the box's lower edge 5 pixels above the bottom of the screen, too little for a list.
  // With the screen's bottom at 1079 and the edge at 600, the window moves down by 474, to 1074.
  form_->move(form_->pos() + QPoint(0, screen.bottom() - 5 - boxBottom));
  PressKey(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(Box().ListVisible());
  // QRect's bottom() is the last pixel row inside the rectangle, so one more gives the row below
  // it, where the box must begin.
  EXPECT_EQ(Box().List().geometry().bottom() + 1, Box().mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(LookupFixture, AHundredThousandPresentersOpenAndSearch) {
  EventData data;
  char name[16];
  for (int razon = 1; razon <= 100000; ++razon) {
    std::snprintf(name, sizeof name, "P%06d", razon);
    data.participants.push_back({razon, name, "I"});
  }
  data.presentations.push_back({10, "Nagy lista", 50000});
  Open(data);
  EXPECT_EQ(Box().Text(), "P050000");
  FocusBox();
  PressKey(Qt::Key_Down, Qt::AltModifier);
  ui::LookupList& list = Box().List();
  EXPECT_EQ(list.FilledRows(), 7);
  // The current presenter is placed in the middle of the seven rows, with three before him: 50000
  // - 3 = 49997 comes first.
  EXPECT_EQ(list.HighlightedRow(), 3);
  EXPECT_EQ(list.RowText(0), "P049997");
  EXPECT_TRUE(list.ScrollBar()->isVisible());

  // Scrolling moves the rows, not the highlight.
  list.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(list.RowText(0), "P049998");
  EXPECT_EQ(list.HighlightedRow(), 2);
  // A page is seven rows, so the first one goes from 49998 to 50005. Presenter 50000 is then above
  // the visible part and no row is highlighted.
  list.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(list.RowText(0), "P050005");
  EXPECT_EQ(list.HighlightedRow(), -1);
  list.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(list.RowText(6), "P100000");
  // The highlight belongs to the record and not to a row, so it outlasts scrolling far out of
  // sight.
  EXPECT_EQ(list.Highlight(), Id(50000));
  // The first step finds the highlighted record again, and goes no further.
  PressKey(Qt::Key_Down);
  EXPECT_EQ(list.HighlightedRow(), 3);
  EXPECT_EQ(list.Highlight(), Id(50000));

  PressKey(Qt::Key_End);
  EXPECT_EQ(list.HighlightedRow(), 6);
  EXPECT_EQ(list.RowText(6), "P100000");
  // Upper and lower case count as equal, and the first name beginning with P07 is P070000.
  Type("p07");
  EXPECT_EQ(list.Highlight(), Id(70000));
  PressKey(Qt::Key_Return);
  EXPECT_EQ(Box().Text(), "P070000");
}

// The stored description with one setting of DBLookupComboBox1 replaced.
std::string WithLookupSetting(const std::string& from, const std::string& to) {
  std::string text = ui::Unit1Description();
  const size_t section = text.find("[TDBLookupComboBox DBLookupComboBox1]");
  // Searches from the section's heading onwards, since the same setting can stand under another
  // control earlier in the text.
  const size_t at = text.find(from, section);
  // An empty result tells the caller that the section or the setting was not found, so a changed
  // description fails clearly and the test does not run with the right field name.
  if (section == std::string::npos || at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

TEST_F(LookupFixture, AMissingFieldFailsAtStartUp) {
  // Makes only the database: the window is constructed inside the loop, where its failure can be
  // caught.
  MakeDatabase(ThreePresenters());
  const struct {
    const char* setting;
    const char* wrong;
  } cases[] = {{"DataField = \"ELOADO\"", "DataField = \"ELOADOX\""},
               {"KeyField = \"RAZON\"", "KeyField = \"RAZONX\""},
               {"ListField = \"NEV\"", "ListField = \"NEVX\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wrong);
    const std::string description = WithLookupSetting(c.setting, c.wrong);
    ASSERT_FALSE(description.empty());
    // Cuts the text after the first quote, which leaves ELOADOX with the closing quote. The
    // expected message drops that last character.
    const std::string field = std::string(c.wrong).substr(std::string(c.wrong).find('"') + 1);
    try {
      ui::TForm1 window(description, nullptr);
      // Reached only when the constructor does not throw.
      ADD_FAILURE() << "the window opened";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "DBLookupComboBox1: Field '" + field.substr(0, field.size() - 1) + "' not found");
    }
    // Ends what the failed start may have left open, so each case begins anew.
    EndSession();
  }
}

}  // namespace
}  // namespace controlstest
