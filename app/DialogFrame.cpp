/*
 * Builds the common frame of modal dialogs: caption, window flags, masked edits, button row and
 * placement. A derived constructor makes its edits and buttons through the protected helpers, then
 * installs its own layout. Once the dialog is shown, showEvent takes the size from that layout.
 */
#include "app/DialogFrame.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace app {
namespace {

class StarEchoStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

FixedDialog::FixedDialog(const QString& caption) : starEcho_(new StarEchoStyle) {
  // QWidget::setStyle takes no ownership, so the dialog owns the one style its edits share.
  starEcho_->setParent(this);
  setWindowTitle(caption);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
}

QLineEdit* FixedDialog::NewSecretEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setStyle(starEcho_);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// Cancel is wired here but OK is not: the caller connects it and must put the returned row into a
// layout.
QHBoxLayout* FixedDialog::NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("Cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

void FixedDialog::showEvent(QShowEvent* event) {
  // The size has to be settled first, because the centring below works from the frame's current
  // width and height.
  if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

}  // namespace app
