// The program's boxes and dialogs as a screen reader reads them: the failure
// boxes are alerts with their title as name and their text as value, and
// every control of the two database dialogs has a name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "QtWait.h"
#include "WindowFixture.h"
#include "app/Boxes.h"
#include "app/LoginDialog.h"
#include "app/PasswordDialog.h"

namespace {

struct Read {
  QAccessible::Role role = QAccessible::NoRole;
  QString name, text;
};

// Shows a box through `show` and reads it as it is up, then answers OK.
Read ReadBox(const std::function<void()>& show) {
  Read read;
  testsupport::AnswerNextBox([&](QMessageBox& box) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    read = {iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Value)};
    box.button(QMessageBox::Ok)->click();
  });
  show();
  return read;
}

TEST(BoxesAccessibility, FailureBoxesAreAlertsReadWithTheirTitleAndText) {
  uitest::EnsureApplication();
  const Read error = ReadBox([] {
    app::ShowErrorBox(std::make_exception_ptr(std::runtime_error("Record locked by another user")), "Events");
  });
  EXPECT_EQ(error.role, QAccessible::AlertMessage);
  EXPECT_EQ(error.name, "Events");
  EXPECT_EQ(error.text, "Record locked by another user.");

  const Read startup =
      ReadBox([] { app::ShowStartupFailureBox("Exception EDatabaseError in module events at 00001234.\nNo."); });
  EXPECT_EQ(startup.role, QAccessible::AlertMessage);
  EXPECT_EQ(startup.name, "Application Error");
  EXPECT_EQ(startup.text, "Exception EDatabaseError in module events at 00001234.\nNo.");
}

// Every focusable object below `iface` has a name.
void ExpectNamed(QAccessibleInterface* iface, const char* dialog) {
  if (iface->state().focusable && !iface->state().invisible) {
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << dialog << " role " << iface->role();
  }
  for (int i = 0; i < iface->childCount(); ++i) ExpectNamed(iface->child(i), dialog);
}

TEST(BoxesAccessibility, EveryControlOfTheDatabaseDialogsIsNamed) {
  uitest::EnsureApplication();
  app::TLoginDialog login("ABI", "demo");
  login.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
  ExpectNamed(QAccessible::queryAccessibleInterface(&login), "login");

  std::vector<std::string> passwords;
  app::TPasswordDialog password(passwords);
  password.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&password));
  ExpectNamed(QAccessible::queryAccessibleInterface(&password), "password");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(password.Edit())->text(QAccessible::Name), "Password");
}

}  // namespace
