// Another desk's change reaching this desk's window: the time from desk B's
// commit (an engine client of its own) to the repaint of the name in desk A's
// participant pane (the real window), median and 95th percentile of 100
// changes; and what listening costs while nothing changes (round trips per
// minute on PostgreSQL, processor time on SQLite). Both drivers; the
// PostgreSQL part needs the server of scripts/pg-test-server.
//
//   xvfb-run -a env QT_QPA_PLATFORM=xcb <build>/bin/notice_bench
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "Drivers.h"
#include "PgTestServer.h"
#include "WindowFixture.h"
#include "data/session/Session.h"
#include "ui/controls/DBEdit.h"

namespace {

using engine::Status;
using V = engine::Value;

// Notes the time of the first paint of a field edit that shows `wanted`.
class PaintWatch : public QObject {
 public:
  QString wanted;
  bool seen = false;
  std::chrono::steady_clock::time_point at;
  QEventLoop* loop = nullptr;  // quit once seen

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen && static_cast<QLineEdit*>(watched)->text() == wanted) {
      seen = true;
      at = std::chrono::steady_clock::now();
      if (loop) loop->quit();
    }
    return false;
  }
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class NoticeBench : public uitest::WindowFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(NoticeBench, FromAnotherDesksCommitToThisDesksRepaint) {
  const bool postgres = GetParam() == "postgresql";
  if (postgres && !pgtest::PgServer::fromEnvironment().available()) GTEST_FAIL() << "no PostgreSQL test server";
  UseDatabase(uitest::WindowDatabase::Demo(uitest::DriverNamed(GetParam())));
  const auto trips = std::make_shared<engine::RoundTripCounter>(0);
  engine::EngineOptions options = Database().Options();
  options.roundTrips = trips;
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(options));
  CreateForm();
  ShowAndActivate();
  auto& name = Get<ui::TDBEdit>("DBEdit2");
  PaintWatch watch;
  name.installEventFilter(&watch);

  std::vector<double> ms;
  std::mt19937 random(33);
  std::uint64_t tripsAtA = 0;
  Database().WithConnection([&](engine::Connection& desk) {
    std::unique_ptr<engine::Table> t;
    engine::Error err;
    ASSERT_EQ(desk.openTable("TRESZTVEVO", true, {}, t, err), Status::Ok);
    ASSERT_EQ(t->setOrder(0, err), Status::Ok);
    for (int i = 0; i < 100; ++i) {
      engine::Row row, written;
      ASSERT_EQ(t->seekKey({V::integer(1)}, row, err), Status::Ok);
      std::vector<V> values = row.values;
      const std::string next = "Kovács " + std::to_string(i);
      values[1] = V::text(next);
      watch.wanted = QString::fromStdString(next);
      watch.seen = false;
      const std::uint64_t before = *trips;
      ASSERT_EQ(t->update(row, values, written, err), Status::Ok);
      const auto committed = std::chrono::steady_clock::now();
      // The program's own event loop, as it runs in the window (no polling
      // of the test's own between events).
      QEventLoop loop;
      watch.loop = &loop;
      QTimer::singleShot(5000, &loop, &QEventLoop::quit);
      if (!watch.seen) loop.exec();
      watch.loop = nullptr;
      ASSERT_TRUE(watch.seen) << "change " << i << " not shown";
      ms.push_back(std::chrono::duration<double, std::milli>(watch.at - committed).count());
      tripsAtA += *trips - before;
      // Changes come at no fixed phase of the other desk's polling.
      QTest::qWait(std::uniform_int_distribution<int>(20, 400)(random));
    }
  });
  std::sort(ms.begin(), ms.end());
  std::printf(
      "%s: commit to repaint over %zu changes: median %.1f ms, 95th percentile %.1f ms, "
      "max %.1f ms; desk A's round trips per change %.2f\n",
      GetParam().c_str(), ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(),
      static_cast<double>(tripsAtA) / static_cast<double>(ms.size()));

  // Idle: the window shown, nothing changes.
  const int idleSeconds = 30;
  const std::uint64_t idleTrips = *trips;
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QTest::qWait(idleSeconds * 1000);
  const double share = (cpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1000.0) * 100.0;
  // The look for changes alone, as the watcher makes it when nothing changed.
  constexpr int kLooks = 4000;
  bool reached = true;
  const double lookCpu = cpuSeconds();
  for (int i = 0; i < kLooks; ++i) data::Session::Instance().TakeChanges(reached);
  const double perLookUs = (cpuSeconds() - lookCpu) / kLooks * 1e6;
  std::printf(
      "%s: idle for %d s: %.1f round trips per minute, %.3f%% of one processor for the whole program "
      "(window shown, caret blinking); one look for changes %.2f us (%.4f%% of a processor at 4 a "
      "second)\n",
      GetParam().c_str(), idleSeconds, static_cast<double>(*trips - idleTrips) * 60.0 / idleSeconds, share, perLookUs,
      perLookUs * 4 / 1e6 * 100);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoticeBench, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
