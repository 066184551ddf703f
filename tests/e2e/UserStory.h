// The window on a fresh demo database for each story, on one driver ("sqlite"
// or "postgresql", the test parameter), used as a user would: mouse clicks on
// the navigators and boxes and typed keys; failures that reach the error box
// are collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "PgTestServer.h"
#include "WindowFixture.h"
#include "data/cursor/Table.h"
#include "data/locale/FormatSettings.h"
#include "data/session/Session.h"
#include "ui/WaitFeedback.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/DBNavigator.h"
#include "ui/controls/LookupList.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace e2e {

using data::TDataSetState;
using Nav = ui::TDBNavigator;
using Pair = std::pair<long long, long long>;

inline const QString kFirstName = QString::fromUtf8("Őry Gábor");
inline const QString kFirstRowTitle = QString::fromUtf8("Kerékpárral a Balaton körül");

// The program's date and number settings as they were, back when it ends.
struct FormatSettingsRestored {
  data::FormatSettings saved = data::FormatSettings::Current();
  ~FormatSettingsRestored() { data::FormatSettings::Current() = saved; }
};

class UserStory : public uitest::WindowFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql" && !pgtest::PgServer::fromEnvironment().available()) {
      PG_TEST_SERVER_MISSING();
    }
    UseDatabase(
        uitest::WindowDatabase::Demo(uitest::DriverNamed(GetParam())));  // every story starts from the demo data
    CollectFailures();
  }

  void OpenWindow() {
    CreateForm();
    ShowAndActivate();
  }

  ui::TDBLookupComboBox& Participant() { return Get<ui::TDBLookupComboBox>("DBLookupComboBox3"); }
  ui::TDBLookupComboBox& Presentation() { return Get<ui::TDBLookupComboBox>("DBLookupComboBox2"); }

  // Clicks into the participant's name and adds an "x" at its end: Table1 edits.
  void TypeIntoName() {
    auto& name = Get<ui::TDBEdit>("DBEdit2");
    QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
    QTest::keyClick(&name, Qt::Key_End);
    QTest::keyClick(&name, Qt::Key_X);
    ASSERT_EQ(Table("Table1").State(), TDataSetState::Edit);
  }

  // Clicks into the box and types the beginning of a name with the list closed.
  void ChooseByTyping(ui::TDBLookupComboBox& box, const QString& prefix) {
    box.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box.hasFocus());
    Type(box, prefix);
  }
  // Opens the list with a click on the box and clicks the row with this text.
  void ChooseFromList(ui::TDBLookupComboBox& box, const QString& text) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    ASSERT_TRUE(box.ListVisible());
    ui::LookupList& list = box.List();
    for (int row = 0; row < list.FilledRows(); ++row) {
      if (list.RowText(row) != text) continue;
      const QPoint at(10, ui::LookupList::kBorder + row * list.RowHeight() + list.RowHeight() / 2);
      QTest::mouseClick(&list, Qt::LeftButton, {}, at);
      EXPECT_FALSE(box.ListVisible());
      return;
    }
    FAIL() << "no row " << text.toStdString() << " in the open list";
  }

  // The program's wait feedback, with the test's own look at each wait
  // (duringWait_); StopWatchingWaits comes before UserStory's TearDown.
  void WatchWaits() {
    data::Prompts prompts = data::Session::Instance().GetPrompts();
    prompts.engineActivity = [this] {
      if (duringWait_) duringWait_();
      return ui::EngineActivity();
    };
    data::Session::Instance().SetPrompts(std::move(prompts));
  }
  void StopWatchingWaits() {
    duringWait_ = nullptr;
    data::Prompts prompts = data::Session::Instance().GetPrompts();
    prompts.engineActivity = nullptr;
    data::Session::Instance().SetPrompts(std::move(prompts));
  }
  QPushButton* WaitPanelCancel() { return Form().findChild<QPushButton*>("ServerWaitCancel"); }
  // At the first wait that shows the wait panel, a click on its Cancel;
  // `panelSeen` tells whether the panel came.
  void CancelAtTheWaitPanel(bool& panelSeen) {
    duringWait_ = [this, &panelSeen] {
      QPushButton* cancel = WaitPanelCancel();
      if (!cancel || !cancel->isVisible() || panelSeen) return;
      panelSeen = true;
      QTest::mouseClick(cancel, Qt::LeftButton);
    };
  }

  std::function<void()> duringWait_;  // called at each of the engine's wait ticks
};

}  // namespace e2e
