#include "app/Boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/Messages.h"
#include "ui/Modal.h"

namespace app {
namespace {

void ShowStopBox(const QString& title, const std::string& text, const char* objectName) {
  QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(text), QMessageBox::Ok);
  // The button's text is the program's own, whatever language Qt speaks.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.setObjectName(objectName);
  // Messages are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  ui::ExecModal(box);
}

}  // namespace

void ShowErrorBox(std::exception_ptr failure, const std::string& title) {
  if (IsSilentAbort(failure)) return;
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  ShowStopBox(QString::fromStdString(title), ErrorBoxText(message), "ErrorBox");
}

void ShowStartupFailureBox(const std::string& text) {
  ShowStopBox(QStringLiteral("Application Error"), text, "StartupFailureBox");
}

}  // namespace app
