// The database login dialog and the table password dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "WindowFixture.h"
#include "app/LoginDialog.h"
#include "app/PasswordDialog.h"

namespace {

// Drives the login dialog and the table password dialog as live windows. A test shows a dialog,
// waits until its window is active, since keyboard focus depends on that, then sends keys or
// clicks and reads the widgets back through the dialog's accessors. The password dialog works
// directly on the vector handed to it, so the tests compare that vector after the clicks as well
// as the result.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::EnsureApplication(); }
};

TEST_F(DialogsTest, LoginDialogLayoutLimitsEchoAndCaret) {
  struct Case {
    const char* userName;
    bool caretInPassword;
  };
  // The caret goes to the first field still to be filled: with "demo" given that is the password,
  // with an empty name it is the user name.
  for (const Case& c : {Case{"demo", true}, Case{"", false}}) {
    app::TLoginDialog dialog("ABI", c.userName);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Database Login");
    EXPECT_EQ(dialog.findChild<QLabel*>("DatabaseName")->text(), "ABI");
    EXPECT_EQ(QApplication::focusWidget(), c.caretInPassword ? dialog.PasswordEdit() : dialog.UserNameEdit());
    for (QLineEdit* edit : {dialog.UserNameEdit(), dialog.PasswordEdit()}) EXPECT_EQ(edit->maxLength(), 31);
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    // The hint is asked for this very edit, because a style can answer differently for each
    // widget.
    EXPECT_EQ(dialog.PasswordEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                        dialog.PasswordEdit()),
              '*');
    QStringList labels;
    // The texts are compared with their ampersands, so the keyboard shortcuts of the labels are
    // checked along with the words.
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("&User Name:") && labels.contains("&Password:")) << labels.join(",").toStdString();
    EXPECT_TRUE(dialog.findChild<QPushButton*>("OK")->isDefault());
  }
}

TEST_F(DialogsTest, LoginCancelAndEscapeRefuse) {
  app::TLoginDialog dialog("ABI", "demo");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogsTest, PasswordDialogEnablingAndThePasswordList) {
  // One password is there from the start, so that a removal can be tried on an entry this dialog
  // did not add.
  std::vector<std::string> passwords = {"old"};
  app::TPasswordDialog dialog(passwords);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Enter password");
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edit());
  EXPECT_EQ(dialog.Edit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.Edit()), '*');

  // add, remove, OK enabled; remove all always enabled
  auto expectEnabled = [&](bool add, bool remove, bool ok, const char* step) {
    EXPECT_EQ(dialog.AddButton()->isEnabled(), add) << step;
    EXPECT_EQ(dialog.RemoveButton()->isEnabled(), remove) << step;
    EXPECT_EQ(dialog.OkButton()->isEnabled(), ok) << step;
    EXPECT_TRUE(dialog.RemoveAllButton()->isEnabled()) << step;
  };
  expectEnabled(false, false, false, "at first");
  QTest::keyClicks(dialog.Edit(), "s1");
  expectEnabled(true, true, true, "typed");
  // Clearing the text disables the three buttons again, so they follow the current text and not
  // the fact that something was typed once.
  dialog.Edit()->clear();
  expectEnabled(false, false, false, "cleared again");
  QTest::keyClicks(dialog.Edit(), "s1");
  dialog.AddButton()->click();
  EXPECT_EQ(dialog.Edit()->text(), "");
  EXPECT_EQ(passwords, (std::vector<std::string>{"old", "s1"}));
  // OK stays enabled with an empty edit because a password was added here. The "old" entry alone
  // did not enable it at first.
  expectEnabled(false, false, true, "after add");
  QTest::keyClicks(dialog.Edit(), "old");
  dialog.RemoveButton()->click();
  EXPECT_EQ(passwords, (std::vector<std::string>{"s1"}));
  // Text is waiting in the edit while the list is emptied. Remove all leaves that text alone, and
  // OK then adds it, which is why the list ends as "kept" and not empty.
  QTest::keyClicks(dialog.Edit(), "kept");
  dialog.RemoveAllButton()->click();
  EXPECT_TRUE(passwords.empty());
  EXPECT_EQ(dialog.Edit()->text(), "kept");
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(passwords, (std::vector<std::string>{"kept"}));
}

TEST_F(DialogsTest, PasswordCancelKeepsWhatWasAdded) {
  // Add changes the caller's list at once and Cancel does not take that back. Text that was only
  // typed is dropped.
  std::vector<std::string> passwords;
  app::TPasswordDialog dialog(passwords);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClicks(dialog.Edit(), "s1");
  dialog.AddButton()->click();
  QTest::keyClicks(dialog.Edit(), "typed only");
  dialog.CancelButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(passwords, std::vector<std::string>{"s1"});
}

}  // namespace
