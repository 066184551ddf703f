// Other users' changes reach the window from the event loop: the
// connection's socket watched for notices (a server), or the database asked
// about four times a second (a file), never a blocking read. Notices that
// arrive along with the answer to a request are taken once it is over.
#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "data/session/Session.h"

class QSocketNotifier;

namespace ui {

class ChangeWatcher : public QObject {
 public:
  explicit ChangeWatcher(QObject* parent);
  ~ChangeWatcher() override;

 private:
  // Watches what the session says to watch now.
  void Arm(const std::vector<data::ChangeWatch>& watches);
  // Takes the changes soon, from the event loop (never inside a request).
  void Schedule();
  void Take();

  std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
  QTimer poll_;
  QTimer later_;  // a modal box is open, or a server was out of reach
  bool scheduled_ = false;
};

}  // namespace ui
