// The window on a fresh demo database for each story, on one driver ("sqlite"
// or "postgresql", the test parameter), used as a user would: mouse clicks on
// the navigators and boxes and typed keys; failures that reach the error box
// are collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "DriverDemo.h"
#include "PgTestServer.h"
#include "QtWait.h"
#include "TestSupport.h"
#include "data/FormatSettings.h"
#include "data/Table.h"
#include "ui/Guard.h"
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

class UserStory : public uitest::FormTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql" && !pgtest::PgServer::fromEnvironment().available()) {
      PG_TEST_SERVER_MISSING();
    }
    database_ = std::make_unique<e2e::DriverDemo>(GetParam());  // every story starts from the demo data
    stored_ = &database_->Stored();
    ui::SetFailureHandler([this](std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        errors_.emplace_back(e.what());
      }
    });
  }
  void TearDown() override {
    FormTest::TearDown();
    ui::SetFailureHandler({});
    database_.reset();
  }

  void OpenWindow() {
    CreateForm();
    ShowAndActivate();
  }

  template <typename T>
  T& Get(const std::string& name) {
    auto* control = dynamic_cast<T*>(Control(name));
    if (!control) throw std::runtime_error(name + " has another kind");
    return *control;
  }
  data::TTable& Table(const std::string& name) {
    return dynamic_cast<data::TTable&>(Form().FindComponent(name)->Component());
  }
  ui::TDBLookupComboBox& Participant() { return Get<ui::TDBLookupComboBox>("DBLookupComboBox3"); }
  ui::TDBLookupComboBox& Presentation() { return Get<ui::TDBLookupComboBox>("DBLookupComboBox2"); }

  void Press(const std::string& navigator, int button) {
    Nav& nav = Get<Nav>(navigator);
    QTest::mouseClick(&nav, Qt::LeftButton, {}, nav.ButtonRect(button).center());
  }
  // Types text into the focused control, one character at a time.
  static void Type(QWidget& target, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, QString(c), Qt::NoModifier);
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
  // Answers the next modal box (the delete question) with the named button.
  static void AnswerNextBox(const QString& button) {
    testsupport::AnswerNextBox([button](QMessageBox& box) { box.findChild<QPushButton*>(button)->click(); });
  }

  std::unique_ptr<e2e::DriverDemo> database_;
  const testsupport::StoredRows* stored_ = nullptr;
  std::vector<std::string> errors_;  // messages that reached the error box
};

}  // namespace e2e
