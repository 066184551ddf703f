#include "ui/ChangeWatcher.h"

#include <QApplication>
#include <QSocketNotifier>

#include <algorithm>

#include "data/session/Session.h"
#include "ui/Guard.h"

namespace ui {

namespace {
// A modal box waits for its answer on the record it asked about (the delete
// confirmation): the window changes only after it closes.
constexpr int kLaterMs = 250;
// A server out of reach is asked again after this long.
constexpr int kRetryMs = 2000;
}  // namespace

ChangeWatcher::ChangeWatcher(QObject* parent) : QObject(parent) {
  later_.setSingleShot(true);
  later_.callOnTimeout(this, [this] { Schedule(); });
  poll_.callOnTimeout(this, [this] { Schedule(); });
  data::Session::Instance().SetServerActivityHandler([this] { Schedule(); });
  Arm(data::Session::Instance().ChangeWatches());
  Schedule();  // whatever arrived while the window opened
}

ChangeWatcher::~ChangeWatcher() { data::Session::Instance().SetServerActivityHandler({}); }

void ChangeWatcher::Arm(const std::vector<data::ChangeWatch>& watches) {
  std::map<int, std::unique_ptr<QSocketNotifier>> kept;
  int pollMs = 0;
  for (const data::ChangeWatch& watch : watches) {
    if (watch.pollMs > 0) pollMs = pollMs == 0 ? watch.pollMs : std::min(pollMs, watch.pollMs);
    if (watch.socket < 0) continue;
    auto it = notifiers_.find(watch.socket);
    if (it != notifiers_.end()) {
      it->second->setEnabled(true);
      kept.emplace(watch.socket, std::move(it->second));
      continue;
    }
    auto notifier = std::make_unique<QSocketNotifier>(watch.socket, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, n = notifier.get()] {
      // Quiet until taken: the socket stays readable until then.
      n->setEnabled(false);
      Schedule();
    });
    kept.emplace(watch.socket, std::move(notifier));
  }
  notifiers_ = std::move(kept);
  if (pollMs == 0) poll_.stop();
  else if (!poll_.isActive() || poll_.interval() != pollMs) poll_.start(pollMs);
}

void ChangeWatcher::Schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] { Guarded([&] { Take(); }); });
}

void ChangeWatcher::Take() {
  scheduled_ = false;
  if (QApplication::activeModalWidget()) {
    later_.start(kLaterMs);
    return;
  }
  bool reached = true;
  Arm(data::Session::Instance().TakeChanges(reached));
  if (!reached) later_.start(kRetryMs);
}

}  // namespace ui
