/*
 * Read-ahead requests from the session start a zero timer, and repeats before it fires merge into
 * one guarded read.
 */
#include "ui/ReadAheadTimer.h"

#include "data/session/Session.h"
#include "ui/Guard.h"

namespace ui {

ReadAheadTimer::ReadAheadTimer(QObject* parent) : QObject(parent) {
  soon_.setSingleShot(true);
  soon_.setInterval(0);
  soon_.callOnTimeout(this, [] { Guarded([] { data::Session::Instance().ReadAhead(); }); });
  data::Session::Instance().SetReadAheadHandler([this] {
    if (!soon_.isActive()) soon_.start();
  });
}

// The handler captures this, so it is cleared here.
ReadAheadTimer::~ReadAheadTimer() { data::Session::Instance().SetReadAheadHandler({}); }

}  // namespace ui
