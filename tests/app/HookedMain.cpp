// The program with a test hook: the same four steps as the real entry point,
// with every dialog and box recorded and answered from the environment.
//
//   EVENTS_TEST_LOG      file that receives one line per dialog or box:
//                        objectName|title|text (the login dialog's text is
//                        the database name and the user name)
//   EVENTS_TEST_ANSWERS  answers for the login and password dialogs, in
//                        order, ";"-separated: "cancel", "ok", "type:TEXT"
//                        (types the password, then OK), "add:TEXT"
//                        (types, then &Add, then OK). Boxes get OK.
//   EVENTS_TEST_ACTION   after the window is shown: "close", "edit-close"
//                        (Table1 into edit, NEV changed, window closed), or
//                        "state-close" (logs window|visible|maximized|minimized),
//                        or "options-close" (logs options|layout direction|
//                        style|platform|style sheet).
//   EVENTS_TEST_SHOW     normal | maximized | minimized
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTextStream>
#include <QTimer>

#include "app/Application.h"
#include "app/LoginDialog.h"
#include "app/PasswordDialog.h"
#include "data/cursor/Table.h"
#include "ui/Modal.h"
#include "ui/Unit1.h"

namespace {

QString Env(const char* name) { return qEnvironmentVariable(name); }

void Log(const QString& line) {
  QFile file(Env("EVENTS_TEST_LOG"));
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&file) << line << "\n";
}

QStringList& Answers() {
  static QStringList answers = Env("EVENTS_TEST_ANSWERS").split(';', Qt::SkipEmptyParts);
  return answers;
}

void Answer(QDialog& dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    Log(box->objectName() + "|" + box->windowTitle() + "|" + box->text());
    QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    return;
  }
  QString text;
  if (auto* login = dynamic_cast<app::TLoginDialog*>(&dialog))
    text = dialog.findChild<QLabel*>("DatabaseName")->text() + "," + login->UserNameEdit()->text();
  Log(dialog.objectName() + "|" + dialog.windowTitle() + "|" + text);
  const QString answer = Answers().isEmpty() ? QStringLiteral("cancel") : Answers().takeFirst();
  QTimer::singleShot(0, &dialog, [&dialog, answer] {
    if (answer == "cancel") return dialog.reject();
    QLineEdit* edit = nullptr;
    if (auto* login = dynamic_cast<app::TLoginDialog*>(&dialog)) edit = login->PasswordEdit();
    if (auto* password = dynamic_cast<app::TPasswordDialog*>(&dialog)) edit = password->Edit();
    const QString typed = answer.section(':', 1);
    if (edit && !typed.isEmpty()) edit->setText(typed);
    if (answer.startsWith("add:")) dynamic_cast<app::TPasswordDialog&>(dialog).AddButton()->click();
    for (auto* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == "&OK") button->click();
    }
  });
}

void Act() {
  const QString action = Env("EVENTS_TEST_ACTION");
  if (action.isEmpty() || !Form1) return;
  QTimer::singleShot(0, [action] {
    if (action == "edit-close") {
      auto& table = dynamic_cast<data::TTable&>(Form1->FindComponent("Table1")->Component());
      table.Edit();
      table.FieldByName("NEV").SetText("Unposted name");
      Log("state|" + QString::number(static_cast<int>(table.State())));
    }
    if (action == "state-close") {
      Log(QString("window|%1|%2|%3")
              .arg(int(Form1->isVisible()))
              .arg(int(Form1->isMaximized()))
              .arg(int(Form1->isMinimized())));
    }
    if (action == "options-close") {
      Log(QString("options|%1|%2|%3|%4")
              .arg(Form1->layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr")
              .arg(QApplication::style()->name())
              .arg(QGuiApplication::platformName())
              .arg(qApp->styleSheet()));
    }
    Form1->close();
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  ui::SetModalHook(Answer);
  const QString show = Env("EVENTS_TEST_SHOW");
  if (show == "maximized") app::Application::SetShowState(app::ShowState::Maximized);
  if (show == "minimized") app::Application::SetShowState(app::ShowState::MinimizedNoActivate);

  app::Application application(argc, argv);
  application.CreateForm();
  Act();
  application.Run();
  return application.ExitCode();
}
