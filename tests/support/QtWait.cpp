/*
 * Both helpers depend on a running Qt event loop: WaitUntil turns it itself, AnswerNextBox returns
 * at once and acts later.
 */
#include "QtWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& condition, int ms, int stepMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(stepMs);
  }
  return true;
}

void AnswerNextBox(std::function<void(QMessageBox&)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Stopped first, so an answer that runs events can't be called twice; deleteLater keeps the
    // running lambda alive.
    poll->stop();
    poll->deleteLater();
    answer(*box);
  });
  poll->start();
}

}  // namespace testsupport
