// Cursors on a server read records ahead of the user's steps from the event
// loop: a zero timer, whose event a wait for the server holds back, so the
// read never starts inside another request, and a key pressed meanwhile
// waits at most for that one read.
#pragma once

#include <QObject>
#include <QTimer>

namespace ui {

class ReadAheadTimer : public QObject {
 public:
  explicit ReadAheadTimer(QObject* parent);
  ~ReadAheadTimer() override;

 private:
  QTimer soon_;
};

}  // namespace ui
