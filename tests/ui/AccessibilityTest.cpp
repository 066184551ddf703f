// The window on the demo database as a screen reader reads it through Qt's
// accessibility interfaces: names, roles, values, the navigators' buttons and
// their press action, the lookup boxes and their open lists, and the events
// that announce changes.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "QtWait.h"
#include "WindowFixture.h"
#include "data/cursor/Table.h"
#include "ui/Guard.h"
#include "ui/Modal.h"
#include "ui/accessibility/ControlLabels.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/DBNavigator.h"
#include "ui/controls/LookupList.h"
#include "ui/controls/NavigatorKeys.h"

namespace {

using testsupport::AnswerNextBox;
using testsupport::WaitUntil;

// One accessibility event as a screen reader would receive it.
struct Heard {
  QAccessible::Event type;
  QAccessibleInterface* iface;
  QString value;                 // ValueChanged: the new value; text events: the text inserted; Focus: the value
  QAccessible::State changed;    // StateChanged: which states changed
  QString name, description;     // the object's, when the event was sent
  QAccessible::Id id = 0;        // the object's identity for the screen reader
  QAccessible::Id parentId = 0;  // and its parent's (interfaces may be gone later)
  QObject* object = nullptr;     // the widget, for a widget's interface
};

std::vector<Heard>* heard = nullptr;

void Listen(QAccessibleEvent* event) {
  if (!heard) return;
  Heard h{event->type(), event->accessibleInterface(), {}, {}, {}, {}};
  if (h.iface) {
    h.id = QAccessible::uniqueId(h.iface);
    h.object = h.iface->object();
    if (QAccessibleInterface* parent = h.iface->parent()) h.parentId = QAccessible::uniqueId(parent);
    h.name = h.iface->text(QAccessible::Name);
    h.description = h.iface->text(QAccessible::Description);
    if (event->type() == QAccessible::Focus) h.value = h.iface->text(QAccessible::Value);
  }
  if (event->type() == QAccessible::ValueChanged)
    h.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
  if (event->type() == QAccessible::TextUpdated)
    h.value = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
  if (event->type() == QAccessible::TextInserted)
    h.value = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
  if (event->type() == QAccessible::StateChanged)
    h.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  heard->push_back(h);
}

QAccessibleInterface* Iface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

class AccessibilityTest : public uitest::FormTest {
 protected:
  void SetUp() override {
    // Offscreen no screen reader switches accessibility on; the platform is
    // told directly, as an assistive technology's presence would tell it.
    uitest::EnsureApplication();
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    heard = &events_;
    previous_ = QAccessible::installUpdateHandler(Listen);
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(previous_);
    heard = nullptr;
    FormTest::TearDown();
  }

  void Open() {
    CreateForm();
    ShowAndActivate();
    events_.clear();
  }
  data::TTable& Table(const char* name) { return dynamic_cast<data::TTable&>(Form().FindComponent(name)->Component()); }
  ui::TDBNavigator& Navigator(const char* name) { return *dynamic_cast<ui::TDBNavigator*>(Control(name)); }
  ui::TDBLookupComboBox& LookupBox(const char* name) { return *dynamic_cast<ui::TDBLookupComboBox*>(Control(name)); }
  // Presses a navigator button through its accessible action and waits
  // until the press (which acts after the call returns) has been handled.
  void Press(const char* navigator, int button, const std::function<bool()>& done) {
    QAccessibleInterface* iface = Iface(&Navigator(navigator))->child(button);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitUntil(done, 5000));
  }
  // A widget's interface is made anew when the widget is announced anew:
  // the widget it stands for is what counts.
  static bool Same(const ::Heard& h, QAccessibleInterface* iface) {
    return iface && (h.object ? h.object == iface->object() : h.iface == iface);
  }
  bool Heard(QAccessible::Event type, QAccessibleInterface* iface, const QString& value = {}) const {
    for (const auto& h : events_) {
      if (h.type == type && Same(h, iface) && (value.isNull() || h.value == value)) return true;
    }
    return false;
  }
  // A field edit's new text: replacing a text, or filling an empty one.
  bool HeardText(QAccessibleInterface* iface, const QString& text) const {
    return Heard(QAccessible::TextUpdated, iface, text) || Heard(QAccessible::TextInserted, iface, text);
  }

  std::vector<::Heard> events_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// Every interface below `iface`, depth first.
void Walk(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
  out.push_back(iface);
  for (int i = 0; i < iface->childCount(); ++i) {
    if (QAccessibleInterface* child = iface->child(i)) Walk(child, out);
  }
}

TEST_F(AccessibilityTest, EveryFocusableControlIsNamedByItsLabelWithItsRoleAndValue) {
  Open();
  struct Case {
    const char* control;
    QAccessible::Role role;
    const char* label;  // UTF-8
  };
  const Case cases[] = {
      {"DBEdit1", QAccessible::EditableText, "Razon"},
      {"DBEdit2", QAccessible::EditableText, "Nev"},
      {"DBEdit3", QAccessible::EditableText, "Datum"},
      {"DBCheckBox1", QAccessible::CheckBox, "Eloado"},
      {"DBEdit4", QAccessible::EditableText, "Azonosíto"},
      {"DBEdit5", QAccessible::EditableText, "Cím"},
      {"DBEdit6", QAccessible::EditableText, "Hossz"},
      {"DBLookupComboBox1", QAccessible::ComboBox, "Előadó"},
      {"DBLookupComboBox2", QAccessible::ComboBox, "Eloadas"},
      {"DBLookupComboBox3", QAccessible::ComboBox, "Resztvevő"},
  };
  for (const Case& c : cases) {
    QWidget* control = Control(c.control);
    QAccessibleInterface* iface = Iface(control);
    ASSERT_NE(iface, nullptr) << c.control;
    EXPECT_EQ(iface->role(), c.role) << c.control;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.label)) << c.control;
    EXPECT_TRUE(iface->state().focusable) << c.control;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      EXPECT_EQ(iface->text(QAccessible::Value), edit->text()) << c.control;
    }
    if (auto* box = dynamic_cast<ui::TDBLookupComboBox*>(control)) {
      EXPECT_EQ(iface->text(QAccessible::Value), box->Text()) << c.control;
      ASSERT_NE(iface->textInterface(), nullptr) << c.control;
      EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), box->Text());
    }
  }

  // Nothing focusable anywhere in the window is left without a name.
  std::vector<QAccessibleInterface*> all;
  Walk(Iface(&Form()), all);
  int focusable = 0;
  for (QAccessibleInterface* iface : all) {
    if (!iface->state().focusable) continue;
    ++focusable;
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << iface->role();
  }
  EXPECT_EQ(focusable, 10);
}

// The check box is read by its label alone and says each of its three
// states: a grey (null) flag is indeterminate, not checked; every change of
// state is announced.
TEST_F(AccessibilityTest, TheCheckBoxSaysItsThreeStatesUnderItsLabelAlone) {
  Open();
  auto* check = qobject_cast<QCheckBox*>(Control("DBCheckBox1"));
  EXPECT_EQ(Iface(check)->text(QAccessible::Name), "Eloado");
  EXPECT_EQ(Iface(check)->text(QAccessible::Description), "");
  auto stateIs = [&](Qt::CheckState expected) {
    const QAccessible::State state = Iface(check)->state();
    return check->checkState() == expected && state.checkable && bool(state.checked) == (expected == Qt::Checked) &&
           bool(state.checkStateMixed) == (expected == Qt::PartiallyChecked);
  };
  auto heardChange = [&] {
    for (const auto& h : events_)
      if (h.type == QAccessible::StateChanged && h.object == check && (h.changed.checked || h.changed.checkStateMixed))
        return true;
    return false;
  };
  check->setFocus();
  Press("DBNavigator1", ui::TDBNavigator::nbInsert,
        [&] { return Table("Table1").State() == data::TDataSetState::Insert; });
  EXPECT_TRUE(stateIs(Qt::PartiallyChecked));
  EXPECT_TRUE(heardChange());
  // Into the grey state and out of it: a reader hears "indeterminate" only
  // when the change names that state.
  auto heardMixedChange = [&] {
    for (const auto& h : events_)
      if (h.type == QAccessible::StateChanged && h.object == check && h.changed.checkStateMixed) return true;
    return false;
  };
  EXPECT_TRUE(heardMixedChange());
  for (Qt::CheckState next : {Qt::Checked, Qt::Unchecked}) {
    events_.clear();
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_TRUE(stateIs(next)) << next;
    EXPECT_TRUE(heardChange()) << next;
    if (next == Qt::Checked) {
      EXPECT_TRUE(heardMixedChange());
    }
  }
  // The toggle action clicks as Space does.
  events_.clear();
  ASSERT_TRUE(Iface(check)->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  Iface(check)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(WaitUntil([&] { return check->checkState() == Qt::Checked; }, 5000));
  EXPECT_TRUE(stateIs(Qt::Checked));
  EXPECT_TRUE(heardChange());
}

TEST_F(AccessibilityTest, NavigatorsAreToolBarsOfTenButtonsNamedByTheirHints) {
  Open();
  const char* const hints[] = {"First record",  "Prior record", "Next record", "Last record", "Insert record",
                               "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};
  for (const char* name : {"DBNavigator1", "DBNavigator2", "DBNavigator3"}) {
    ui::TDBNavigator& navigator = Navigator(name);
    QAccessibleInterface* bar = Iface(&navigator);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar) << name;
    ASSERT_EQ(bar->childCount(), 10) << name;
    for (int i = 0; i < 10; ++i) {
      QAccessibleInterface* button = bar->child(i);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->role(), QAccessible::PushButton);
      EXPECT_EQ(button->text(QAccessible::Name), hints[i]);
      EXPECT_EQ(bool(button->state().disabled), !navigator.ButtonEnabled(i)) << name << " " << hints[i];
      EXPECT_EQ(button->parent(), bar);
      EXPECT_EQ(bar->indexOfChild(button), i);
      const QRect onScreen(navigator.mapToGlobal(navigator.ButtonRect(i).topLeft()), navigator.ButtonRect(i).size());
      EXPECT_EQ(button->rect(), onScreen);
      EXPECT_EQ(bar->childAt(onScreen.center().x(), onScreen.center().y()), button);
      EXPECT_EQ(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      // Each button carries the key that presses it from its pane.
      const QString key = ui::NavigatorKey(i).toString(QKeySequence::NativeText);
      EXPECT_FALSE(key.isEmpty()) << hints[i];
      EXPECT_EQ(button->text(QAccessible::Accelerator), key) << hints[i];
      EXPECT_EQ(button->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                QStringList{key})
          << hints[i];
    }
    // The cursors start on their first record.
    EXPECT_TRUE(bar->child(ui::TDBNavigator::nbFirst)->state().disabled) << name;
    EXPECT_FALSE(bar->child(ui::TDBNavigator::nbNext)->state().disabled) << name;
  }
}

TEST_F(AccessibilityTest, TheFocusedNavigatorAnnouncesItsFocusedButton) {
  Open();
  ui::TDBNavigator& navigator = Navigator("DBNavigator1");
  QAccessibleInterface* bar = Iface(&navigator);
  EXPECT_EQ(bar->focusChild(), nullptr);
  Control("DBCheckBox1")->setFocus();
  events_.clear();
  QTest::keyClick(Control("DBCheckBox1"), Qt::Key_Up);  // the arrow keys lead to the navigator
  ASSERT_TRUE(navigator.hasFocus());
  QAccessibleInterface* first = bar->child(navigator.FocusedButton());
  ASSERT_TRUE(WaitUntil([&] { return Heard(QAccessible::Focus, first); }, 5000));
  EXPECT_TRUE(first->state().focused);
  // The button is heard after the tool bar: a screen reader settles on it.
  const ::Heard* lastFocus = nullptr;
  for (const auto& h : events_)
    if (h.type == QAccessible::Focus) lastFocus = &h;
  EXPECT_EQ(lastFocus->iface, first);
  EXPECT_EQ(lastFocus->name, "First record");
  events_.clear();
  QTest::keyClick(&navigator, Qt::Key_Right);
  QAccessibleInterface* next = bar->child(navigator.FocusedButton());
  ASSERT_NE(next, first);
  EXPECT_TRUE(Heard(QAccessible::Focus, next));
  EXPECT_EQ(bar->focusChild(), next);
  EXPECT_FALSE(first->state().focused);
}

TEST_F(AccessibilityTest, PressingNextMovesTheCursorAndAnnouncesTheNewValues) {
  Open();
  auto* razon = qobject_cast<QLineEdit*>(Control("DBEdit1"));
  auto* name = qobject_cast<QLineEdit*>(Control("DBEdit2"));
  razon->setFocus();
  const QString firstRazon = razon->text();
  QAccessibleInterface* bar = Iface(&Navigator("DBNavigator1"));

  // A disabled button does not react to its press action.
  bar->child(ui::TDBNavigator::nbFirst)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::qWait(50);
  EXPECT_TRUE(Table("Table1").Bof());

  Press("DBNavigator1", ui::TDBNavigator::nbNext, [&] { return razon->text() != firstRazon; });
  EXPECT_FALSE(Table("Table1").Bof());
  EXPECT_TRUE(razon->hasFocus());  // a press, like a click, leaves the focus where it was
  // The focused edit announces its new text, and so do the others.
  EXPECT_TRUE(HeardText(Iface(razon), razon->text()));
  EXPECT_TRUE(HeardText(Iface(name), name->text()));
  // First and Prior became enabled: each announced as a change of that state.
  for (int button : {ui::TDBNavigator::nbFirst, ui::TDBNavigator::nbPrior}) {
    QAccessibleInterface* iface = bar->child(button);
    EXPECT_FALSE(iface->state().disabled);
    bool announced = false;
    for (const auto& h : events_)
      announced |= h.type == QAccessible::StateChanged && h.iface == iface && h.changed.disabled;
    EXPECT_TRUE(announced) << button;
  }
  // Next stays enabled: no announcement for it.
  for (const auto& h : events_)
    EXPECT_FALSE(h.type == QAccessible::StateChanged && h.iface == bar->child(ui::TDBNavigator::nbNext));

  // Back to the first record by First's press action.
  Press("DBNavigator1", ui::TDBNavigator::nbFirst, [&] { return razon->text() == firstRazon; });
  EXPECT_TRUE(bar->child(ui::TDBNavigator::nbFirst)->state().disabled);
}

TEST_F(AccessibilityTest, TheDeleteConfirmationIsReadAsADialogWithItsText) {
  Open();
  const QString razon = qobject_cast<QLineEdit*>(Control("DBEdit1"))->text();
  QAccessible::Role role = QAccessible::NoRole;
  QString title, text;
  AnswerNextBox([&](QMessageBox& box) {
    QAccessibleInterface* iface = Iface(&box);
    role = iface->role();
    title = iface->text(QAccessible::Name);
    text = iface->text(QAccessible::Value);
    box.findChild<QPushButton*>("Cancel")->click();
  });
  Press("DBNavigator1", ui::TDBNavigator::nbDelete, [&] { return role != QAccessible::NoRole; });
  EXPECT_EQ(role, QAccessible::AlertMessage);
  EXPECT_EQ(title, "Confirm");
  EXPECT_EQ(text, "Delete record?");
  EXPECT_EQ(qobject_cast<QLineEdit*>(Control("DBEdit1"))->text(), razon);  // declined: kept
}

TEST_F(AccessibilityTest, ALookupBoxAnnouncesItsValueAndShowsItsOpenListAsAList) {
  Open();
  ui::TDBLookupComboBox& box = LookupBox("DBLookupComboBox1");
  QAccessibleInterface* iface = Iface(&box);
  EXPECT_TRUE(iface->state().collapsed);
  EXPECT_EQ(iface->childCount(), 0);

  // Moving through the presentations announces each new presenter's name.
  auto* title = qobject_cast<QLineEdit*>(Control("DBEdit5"));
  int changes = 0;
  for (int step = 0; step < 4 && !Table("Table2").Eof(); ++step) {
    const QString before = box.Text(), titleBefore = title->text();
    events_.clear();
    Press("DBNavigator2", ui::TDBNavigator::nbNext,
          [&] { return title->text() != titleBefore || Table("Table2").Eof(); });
    EXPECT_EQ(iface->text(QAccessible::Value), box.Text());
    if (box.Text() == before) continue;
    ++changes;
    EXPECT_TRUE(Heard(QAccessible::ValueChanged, iface, box.Text())) << step;
  }
  EXPECT_GT(changes, 0) << "the demo data should change the presenter within four steps";

  // The open list: a list of its rows, the highlighted one selected, focused
  // for the screen reader while the box keeps the real focus.
  box.setFocus();
  events_.clear();
  iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  ASSERT_TRUE(box.ListVisible());
  EXPECT_TRUE(iface->state().expanded);
  ASSERT_EQ(iface->childCount(), 1);
  QAccessibleInterface* list = iface->child(0);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->parent(), iface);
  EXPECT_EQ(iface->indexOfChild(list), 0);
  const ui::LookupList& rows = box.List();
  ASSERT_EQ(list->childCount(), rows.FilledRows());
  ASSERT_GT(rows.FilledRows(), 1);
  for (int row = 0; row < rows.FilledRows(); ++row) {
    QAccessibleInterface* item = list->child(row);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), rows.RowText(row));
    EXPECT_EQ(bool(item->state().selected), row == rows.HighlightedRow());
    EXPECT_EQ(list->indexOfChild(item), row);
  }
  const int highlighted = rows.HighlightedRow();
  if (highlighted >= 0) {
    EXPECT_EQ(list->focusChild(), list->child(highlighted));
    EXPECT_TRUE(Heard(QAccessible::Focus, list->child(highlighted)));
  }
  // A step through the list announces the row it reaches.
  events_.clear();
  QTest::keyClick(&box, highlighted > 0 ? Qt::Key_Up : Qt::Key_Down);
  ASSERT_GE(rows.HighlightedRow(), 0);
  EXPECT_NE(rows.HighlightedRow(), highlighted);
  EXPECT_TRUE(Heard(QAccessible::Focus, list->child(rows.HighlightedRow())));
  // Escape closes the list without choosing; the box is announced again.
  const QString shown = box.Text();
  events_.clear();
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.ListVisible());
  EXPECT_EQ(iface->childCount(), 0);
  EXPECT_EQ(box.Text(), shown);
  EXPECT_TRUE(Heard(QAccessible::Focus, iface));
  // Opened again, the list shows its rows as new objects.
  const QAccessible::Id before = QAccessible::uniqueId(list->child(rows.HighlightedRow()));
  iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  ASSERT_TRUE(box.ListVisible());
  ASSERT_GE(rows.HighlightedRow(), 0);
  ASSERT_NE(iface->child(0), nullptr);
  EXPECT_NE(QAccessible::uniqueId(iface->child(0)->child(rows.HighlightedRow())), before);
  QTest::keyClick(&box, Qt::Key_Escape);
}

// In the 36 names of the "Resztvevő" list every step is heard, also past
// the seventh row where the list scrolls under a highlight that stays on its
// bottom row: a selection and a focus event for the row now highlighted,
// with its name and its place among all 36.
TEST_F(AccessibilityTest, EveryStepThroughALongListIsHeardWithItsPlace) {
  Open();
  ui::TDBLookupComboBox& box = LookupBox("DBLookupComboBox3");
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(box.ListVisible());
  const ui::LookupList& rows = box.List();
  QAccessibleInterface* list = Iface(&box)->child(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(rows.Count(), 36);
  ASSERT_EQ(rows.PositionOf(rows.HighlightedRow()), 1) << "the first attendance row names the first participant";
  // The focus event last heard for a row of the list: its name and place.
  auto lastFocus = [&]() -> const ::Heard* {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (it->type == QAccessible::Focus && it->parentId == QAccessible::uniqueId(list)) return &*it;
    return nullptr;
  };
  auto heardSelection = [&](QAccessibleInterface* row) {
    for (const auto& h : events_)
      if (h.type == QAccessible::Selection && h.iface == row) return true;
    return false;
  };
  const struct {
    Qt::Key key;
    int times;
    int position;
  } steps[] = {{Qt::Key_Down, 15, 0}, {Qt::Key_PageDown, 1, 22}, {Qt::Key_End, 1, 36},
               {Qt::Key_Up, 1, 35},   {Qt::Key_Home, 1, 1},      {Qt::Key_PageDown, 2, 13}};
  int position = 1;
  QString previous = rows.RowText(rows.HighlightedRow());
  QAccessibleInterface* previousObject = list->child(rows.HighlightedRow());
  for (const auto& step : steps) {
    for (int i = 0; i < step.times; ++i) {
      auto shownKeys = [&] {
        std::vector<data::Value> keys;
        for (int row = 0; row < rows.FilledRows(); ++row) keys.push_back(rows.RowKey(row));
        return keys;
      };
      const std::vector<data::Value> keysBefore = shownKeys();
      events_.clear();
      QTest::keyClick(&box, step.key);
      // Rows that scrolling changed are heard as the list reordered.
      EXPECT_EQ(Heard(QAccessible::ObjectReorder, list), shownKeys() != keysBefore) << step.key;
      if (step.key == Qt::Key_Down) ++position;
      const int row = rows.HighlightedRow();
      ASSERT_GE(row, 0);
      const ::Heard* focus = lastFocus();
      ASSERT_NE(focus, nullptr) << "nothing heard at step " << step.key << " to " << position;
      EXPECT_EQ(focus->iface, list->child(row));
      EXPECT_TRUE(heardSelection(list->child(row)));
      EXPECT_EQ(focus->name, rows.RowText(row));
      EXPECT_NE(focus->name, previous);
      // Another object each time: a screen reader does not speak again for
      // the object it is already on.
      EXPECT_NE(focus->iface, previousObject);
      previous = focus->name;
      previousObject = focus->iface;
    }
    if (step.position) position = step.position;
    ASSERT_NE(lastFocus(), nullptr);
    EXPECT_EQ(lastFocus()->description, QStringLiteral("%1 of 36").arg(position)) << step.key;
  }
  // The rows are exposed as they are shown now.
  for (int row = 0; row < rows.FilledRows(); ++row)
    EXPECT_EQ(list->child(row)->text(QAccessible::Name), rows.RowText(row));
  QTest::keyClick(&box, Qt::Key_Escape);
}

// Tab out of an edit whose text its field refuses: the error box, and the
// edit takes the focus back. Once the box is closed, the last control heard
// taking the focus is the edit, not the one Tab was heading for.
TEST_F(AccessibilityTest, AfterTheErrorBoxTheControlThatHasTheFocusIsTheOneHeard) {
  Open();
  ui::SetFailureHandler([](std::exception_ptr failure) {
    QString text;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      text = QString::fromUtf8(e.what());
    }
    QMessageBox box(QMessageBox::Critical, "Form1", text, QMessageBox::Ok);
    ui::ExecModal(box);
  });
  auto* razon = qobject_cast<QLineEdit*>(Control("DBEdit1"));
  auto* name = Control("DBEdit2");
  razon->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(razon->hasFocus());
  QApplication::clipboard()->setText("12a");
  QTest::keyClick(razon, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(razon->text(), "12a");
  QString shown;
  AnswerNextBox([&](QMessageBox& box) {
    shown = box.text();
    box.button(QMessageBox::Ok)->click();
  });
  events_.clear();
  QTest::keyClick(razon, Qt::Key_Tab);
  ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }, 5000));
  QTest::qWait(50);
  EXPECT_TRUE(shown.contains("'12a' is not a valid integer value for field 'RAZON'")) << shown.toStdString();
  EXPECT_TRUE(razon->hasFocus());
  const ::Heard* last = nullptr;
  for (const auto& h : events_)
    if (h.type == QAccessible::Focus) last = &h;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->iface, Iface(razon));
  EXPECT_NE(last->iface, Iface(name));
  ui::SetFailureHandler({});
}

// Each tool bar is named by the labels of the pane it moves.
TEST_F(AccessibilityTest, EachNavigatorIsNamedByItsPane) {
  Open();
  EXPECT_EQ(Iface(&Navigator("DBNavigator1"))->text(QAccessible::Name), "Razon, Nev, Datum, Eloado");
  EXPECT_EQ(Iface(&Navigator("DBNavigator2"))->text(QAccessible::Name),
            QString::fromUtf8("Azonosíto, Cím, Hossz, Előadó"));
  EXPECT_EQ(Iface(&Navigator("DBNavigator3"))->text(QAccessible::Name), QString::fromUtf8("Resztvevő, Eloadas"));
}

// A press from the keyboard is heard through the control that has the
// focus: an edit of the pane again with its new value; the focused button
// with the pane's new values.
TEST_F(AccessibilityTest, AKeyboardPressIsHeardThroughTheFocusedControl) {
  Open();
  auto* name = qobject_cast<QLineEdit*>(Control("DBEdit2"));
  name->setFocus(Qt::TabFocusReason);
  const QString before = name->text();
  events_.clear();
  QTest::keyClick(name, Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_NE(name->text(), before);
  auto focusHeard = [&] {
    for (const auto& h : events_)
      if (h.type == QAccessible::Focus && Same(h, Iface(name)) && h.name == "Nev") return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil(focusHeard, 5000));

  // So is a new value chosen with Down in a closed lookup box, which keeps
  // the focus: the box is heard again, as a new object, with its value.
  ui::TDBLookupComboBox& presenter = LookupBox("DBLookupComboBox1");
  presenter.setFocus(Qt::TabFocusReason);
  const QAccessible::Id old = QAccessible::uniqueId(Iface(&presenter));
  events_.clear();
  QTest::keyClick(&presenter, Qt::Key_Down);
  const QString chosen = presenter.Text();
  bool heardValue = false;
  for (const auto& h : events_)
    heardValue |= h.type == QAccessible::Focus && h.object == &presenter && h.id != old &&
                  h.name == QString::fromUtf8("Előadó") && h.value == chosen;
  EXPECT_TRUE(heardValue) << chosen.toStdString();
  QTest::keyClick(&presenter, Qt::Key_Period, Qt::ControlModifier);  // Cancel

  ui::TDBNavigator& navigator = Navigator("DBNavigator1");
  // A key pressed elsewhere leaves the buttons' descriptions alone.
  QTest::keyClick(name, Qt::Key_Home, Qt::ControlModifier);
  Control("DBCheckBox1")->setFocus();
  QTest::keyClick(Control("DBCheckBox1"), Qt::Key_Up);
  ASSERT_TRUE(navigator.hasFocus());
  EXPECT_EQ(Iface(&navigator)->child(ui::TDBNavigator::nbFirst)->text(QAccessible::Description), "");
  QTest::keyClick(&navigator, Qt::Key_Right);
  QTest::keyClick(&navigator, Qt::Key_Right);
  ASSERT_EQ(navigator.FocusedButton(), ui::TDBNavigator::nbNext);
  QAccessibleInterface* next = Iface(&navigator)->child(ui::TDBNavigator::nbNext);
  EXPECT_EQ(next->text(QAccessible::Description), "");  // nothing said before a press
  const QString second = name->text();
  const QAccessible::Id nextId = QAccessible::uniqueId(next);
  events_.clear();
  QTest::keyClick(&navigator, Qt::Key_Space);
  ASSERT_NE(name->text(), second);
  // The button is heard again as a new object, saying the pane's values.
  QString values;
  auto described = [&] {
    for (const auto& h : events_)
      if (h.type == QAccessible::Focus && h.name == "Next record" && h.id != nextId && !h.description.isEmpty()) {
        values = h.description;
        return true;
      }
    return false;
  };
  ASSERT_TRUE(WaitUntil(described, 5000));
  next = Iface(&navigator)->child(ui::TDBNavigator::nbNext);
  EXPECT_EQ(next->text(QAccessible::Description), values);
  EXPECT_TRUE(values.startsWith("Razon " + qobject_cast<QLineEdit*>(Control("DBEdit1"))->text() + ", Nev " +
                                name->text() + ", Datum"))
      << values.toStdString();
  EXPECT_TRUE(values.contains(", Eloado ")) << values.toStdString();
  QTest::keyClick(&navigator, Qt::Key_Left);
  EXPECT_EQ(next->text(QAccessible::Description), "");

  // Each press of the focused button is heard as a new object: the same
  // object again would not be read.
  QTest::keyClick(&navigator, Qt::Key_Right);
  ASSERT_EQ(navigator.FocusedButton(), ui::TDBNavigator::nbNext);
  for (int press = 0; press < 2; ++press) {
    const QAccessible::Id before = QAccessible::uniqueId(Iface(&navigator)->child(ui::TDBNavigator::nbNext));
    const QString shown = name->text();
    events_.clear();
    Press("DBNavigator1", ui::TDBNavigator::nbNext, [&] {
      for (const auto& h : events_)
        if (h.type == QAccessible::Focus && h.name == "Next record") return true;
      return false;
    });
    ASSERT_NE(name->text(), shown);
    for (const auto& h : events_) {
      if (h.type == QAccessible::Focus && h.name == "Next record") {
        EXPECT_NE(h.id, before) << "press " << press;
      }
    }
  }
}

// The rule that ties a label to its control, on a small layout of its own.
TEST(ControlLabels, TheNearestLabelBeforeTheControlOnItsRowNamesIt) {
  uitest::EnsureApplication();
  QWidget window;
  auto label = [&](const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), &window);
    l->setGeometry(x, y, 40, 13);
    return l;
  };
  QLabel* farLeft = label("Far", 10, 50);
  QLabel* near = label("Near", 60, 55);  // on the row, nearer
  label("After", 300, 50);               // right of the control
  label("Above", 60, 30);                // another row
  label("Below", 60, 80);                // just below the control's row
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(110, 50, 120, 21);
  auto* named = new QLineEdit(&window);
  named->setGeometry(110, 50, 120, 21);
  named->setAccessibleName("Own");
  auto* lone = new QLineEdit(&window);
  lone->setGeometry(110, 120, 120, 21);
  auto* check = new QCheckBox("Caption", &window);
  check->setGeometry(110, 10, 90, 17);
  label("Flag", 30, 12);

  EXPECT_EQ(ui::LabelBefore(*edit), near);
  EXPECT_EQ(ui::LabelBefore(*lone), nullptr);
  near->move(10, 55);  // now Far stands nearer the control
  farLeft->move(50, 50);
  EXPECT_EQ(ui::LabelBefore(*edit), farLeft);

  ui::NameControlsByLabels({edit, named, lone, check});
  EXPECT_EQ(edit->accessibleName(), "Far");
  EXPECT_EQ(named->accessibleName(), "Own");
  EXPECT_EQ(lone->accessibleName(), "");
  EXPECT_EQ(check->accessibleName(), "Flag");
  EXPECT_EQ(check->accessibleDescription(), "");  // the caption is not read
}

}  // namespace
