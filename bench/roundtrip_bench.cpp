// Round trips between the program and a PostgreSQL server, and the time they
// cost on a slow network: start-up (login to window shown, through the
// program's own window and data layer, offscreen), a navigator step, the
// first keystroke of an edit, a Post, opening a lookup list, typing a
// search character, and a walk of 100 Next steps (the event loop running
// between them, as between a user's key presses) beside the same walk in a
// Qt form peer that holds the rows it read. Each is counted twice: by the engine's driver and by a
// relay in front of the server, which also adds a fixed delay each way so
// the wall time shows what a user on a network waits.
//
//   eval "$(scripts/pg-test-server start)"
//   <build>/bin/roundtrip_bench [ONE_WAY_DELAY_MS...]   (default 10: a 20 ms round trip)
#include <QApplication>
#include <QKeyEvent>
#include <QSqlDatabase>

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "PgTestServer.h"
#include "admin/Config.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "data/session/Session.h"
#include "engine/linked.h"
#include "relay/DelayRelay.h"
#include "startup/QtFormPeer.h"
#include "ui/Registry.h"
#include "ui/Unit1.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBLookupComboBox.h"
#include "ui/controls/DBNavigator.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Where the engines of the program's session count their round trips.
const auto kDriverRoundTrips = std::make_shared<engine::RoundTripCounter>(0);

std::uint64_t driverRoundTrips() { return *kDriverRoundTrips; }

struct Measure {
  double relayTrips = 0, driverTrips = 0;
  double ms = 0;
  bool timed = true;  // false: only the round trips are counted
};

// Runs `work` and measures it; `times` repetitions are averaged.
Measure measure(DelayRelay& relay, int times, const std::function<void()>& work) {
  const std::uint64_t relay0 = relay.roundTrips(), driver0 = driverRoundTrips();
  const auto t0 = Clock::now();
  for (int i = 0; i < times; ++i) work();
  const auto t1 = Clock::now();
  Measure m;
  m.relayTrips = static_cast<double>(relay.roundTrips() - relay0) / times;
  m.driverTrips = static_cast<double>(driverRoundTrips() - driver0) / times;
  m.ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / times;
  return m;
}

template <class Control>
Control& control(ui::TForm1& form, const char* name) {
  auto* c = dynamic_cast<Control*>(form.FindComponent(name)->Widget());
  if (!c) throw std::runtime_error(std::string("no control ") + name);
  return *c;
}

void key(QWidget& target, int code, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
  QApplication::sendEvent(&target, &press);
}

// Participants added to the demo's, so that a walk of 100 steps stays
// clear of the table's end.
constexpr int kExtraParticipants = 300;
constexpr int kWalk = 100;
// A step's time (ms): the step alone, and until what it changed is painted
// again (no timer runs meanwhile).
struct StepTime {
  double alone = 0, painted = 0;
};
// Our walk's medians at each delay, in the order measured.
std::vector<StepTime> walkMedians;

void addParticipants(engine::Connection& c) {
  engine::Error err;
  std::unique_ptr<engine::Table> t;
  admin::check(c.openTable("TRESZTVEVO", true, {}, t, err), err);
  engine::Row written;
  for (int i = 1; i <= kExtraParticipants; ++i) {
    std::vector<engine::Value> values = t->blankValues();
    values[0] = engine::Value::integer(1000 + i);
    values[1] = engine::Value::text("Vendég " + std::to_string(i));
    values[3] = engine::Value::text("H");
    admin::check(t->insert(values, written, err), err);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <class Step>
StepTime stepUntilPainted(QWidget& window, Step&& step) {
  using Ms = std::chrono::duration<double, std::milli>;
  const auto t0 = Clock::now();
  step();
  const auto t1 = Clock::now();
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  return {Ms(t1 - t0).count(), Ms(Clock::now() - t0).count()};
}

StepTime medians(const std::vector<StepTime>& steps) {
  std::vector<double> alone, painted;
  for (const StepTime& s : steps) alone.push_back(s.alone), painted.push_back(s.painted);
  return {median(alone), median(painted)};
}

// The Qt form peer (bench/startup) on a copy of the same rows, on Qt's
// SQLite driver: its models hold the rows they read, so its step never asks
// the database; the median of its participant steps over a walk of 100.
StepTime qtPeerStep(const std::string& databaseFile) {
  StepTime result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromStdString(databaseFile));
    if (!db.open()) throw std::runtime_error("the Qt peer cannot open " + databaseFile);
    QWidget form;
    const QtFormPanes panes = buildQtFormPeer(form);
    form.show();
    QApplication::processEvents();
    std::vector<StepTime> steps;
    for (int i = 0; i < kWalk; ++i) {
      steps.push_back(stepUntilPainted(form, [&] { panes.people->toNext(); }));
      QApplication::processEvents();
    }
    result = medians(steps);
  }
  QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
  return result;
}

struct Row {
  std::string scenario, target;
  std::vector<Measure> byDelay;  // without delay, then each delay asked for
};

// Every scenario at the relay's current delay; fills column `column` of `rows`.
void scenarios(DelayRelay& relay, std::vector<Row>& rows, std::size_t column) {
  std::size_t at = 0;
  auto record = [&](const std::string& scenario, const std::string& target, const Measure& m) {
    if (rows.size() <= at) rows.push_back({scenario, target, {}});
    rows[at].byDelay.resize(std::max(rows[at].byDelay.size(), column + 1));
    rows[at].byDelay[column] = m;
    ++at;
  };

  // Start-up: the window is made (its cursors open, the login answered at
  // once) and shown. Each run starts with no engine loaded and no connection.
  std::vector<Measure> starts;
  std::unique_ptr<ui::TForm1> form;
  for (int run = 0; run < 5; ++run) {
    form.reset();
    data::Session::Instance().Shutdown();
    const std::uint64_t relay0 = relay.roundTrips(), driver0 = driverRoundTrips();
    const auto t0 = Clock::now();
    form = std::make_unique<ui::TForm1>();
    form->show();
    QApplication::processEvents();
    Measure m;
    m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    m.relayTrips = static_cast<double>(relay.roundTrips() - relay0);
    m.driverTrips = static_cast<double>(driverRoundTrips() - driver0);
    starts.push_back(m);
  }
  std::sort(starts.begin(), starts.end(), [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
  record("start-up: login to window shown", "<= 8", starts[starts.size() / 2]);

  for (const char* name : {"DBNavigator1", "DBNavigator2", "DBNavigator3"}) {
    auto& navigator = control<ui::TDBNavigator>(*form, name);
    bool forward = true;
    record(std::string("navigator step (") + name + ")", "<= 1", measure(relay, 10, [&] {
             if (!navigator.Click(forward ? ui::TDBNavigator::nbNext : ui::TDBNavigator::nbPrior)) forward = !forward;
             forward = !forward;
           }));
  }

  // A walk of Next: each step's wait until the window is painted again, and
  // what the event loop reads ahead between the steps.
  {
    auto& navigator = control<ui::TDBNavigator>(*form, "DBNavigator1");
    navigator.Click(ui::TDBNavigator::nbFirst);
    QApplication::processEvents();
    std::vector<StepTime> waits;
    Measure during, between;
    between.timed = false;  // the event loop's reads happen while no one waits
    for (int i = 0; i < kWalk; ++i) {
      std::uint64_t relay0 = relay.roundTrips(), driver0 = driverRoundTrips();
      waits.push_back(stepUntilPainted(*form, [&] { navigator.Click(ui::TDBNavigator::nbNext); }));
      during.relayTrips += static_cast<double>(relay.roundTrips() - relay0) / kWalk;
      during.driverTrips += static_cast<double>(driverRoundTrips() - driver0) / kWalk;
      relay0 = relay.roundTrips(), driver0 = driverRoundTrips();
      QApplication::processEvents();
      between.relayTrips += static_cast<double>(relay.roundTrips() - relay0) / kWalk;
      between.driverTrips += static_cast<double>(driverRoundTrips() - driver0) / kWalk;
    }
    walkMedians.push_back(medians(waits));
    during.ms = walkMedians.back().painted;
    record("Next, a walk of 100: a step until painted (median)", "0 within the window", during);
    record("Next, a walk of 100: read ahead between the steps, per step", "-", between);
  }

  // The first keystroke of an edit re-reads and locks the record; Post
  // writes, checks, unlocks and re-reads it.
  auto& name = control<ui::TDBEdit>(*form, "DBEdit2");
  auto& participants = control<ui::TDBNavigator>(*form, "DBNavigator1");
  name.setFocus();
  Measure editStart, post;
  constexpr int kEdits = 5;
  for (int i = 0; i < kEdits; ++i) {
    const Measure typed = measure(relay, 1, [&] { key(name, Qt::Key_X, QStringLiteral("x")); });
    key(name, Qt::Key_Backspace);
    const Measure posted = measure(relay, 1, [&] { participants.Click(ui::TDBNavigator::nbPost); });
    for (auto [sum, one] : {std::pair(&editStart, &typed), std::pair(&post, &posted)}) {
      sum->relayTrips += one->relayTrips / kEdits;
      sum->driverTrips += one->driverTrips / kEdits;
      sum->ms += one->ms / kEdits;
    }
  }
  record("edit start (first keystroke)", "<= 1", editStart);
  record("Post", "<= 1", post);

  auto& box = control<ui::TDBLookupComboBox>(*form, "DBLookupComboBox1");
  record("opening a lookup list", "<= 1", measure(relay, 5, [&] {
           box.DropDown();
           box.CloseUp(false);
           QApplication::processEvents();
         }));
  // Typing a name's first letters: each letter is one search of a longer prefix.
  box.DropDown();
  const QString typed = QStringLiteral("Mol");
  std::uint64_t relay0 = relay.roundTrips(), driver0 = driverRoundTrips();
  const auto t0 = Clock::now();
  for (QChar c : typed) key(box, Qt::Key_unknown, QString(c));
  Measure search;
  search.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / typed.size();
  search.relayTrips = static_cast<double>(relay.roundTrips() - relay0) / typed.size();
  search.driverTrips = static_cast<double>(driverRoundTrips() - driver0) / typed.size();
  box.CloseUp(false);
  record("typing a search character", "<= 1", search);
  form.reset();
  data::Session::Instance().Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<int> delays;
  for (int i = 1; i < argc; ++i) delays.push_back(std::atoi(argv[i]));
  if (delays.empty()) delays.push_back(10);
  if (env("EVENTS_TEST_PG_HOST").empty()) {
    std::fprintf(stderr, "roundtrip_bench: start the test server first (scripts/pg-test-server)\n");
    return 2;
  }
  QApplication app(argc, argv);
  ui::RegisterBuiltInComponents();
  BenchFolder folder("roundtrip-bench", kDriverRoundTrips);
  const std::string database = "events_rt_" + std::to_string(getpid());
  const pgtest::PgServer pgServer = pgtest::PgServer::fromEnvironment();
  pgServer.createDatabase(database);
  int code = 0;
  try {
    DelayRelay relay(env("EVENTS_TEST_PG_HOST"), std::atoi(env("EVENTS_TEST_PG_PORT").c_str()),
                     std::chrono::milliseconds(0));
    const std::map<std::string, std::string> server = pgServer.aliasParams(database);
    admin::writeAlias(folder.config(), "SETUP", server);
    auto relayed = server;
    relayed["PORT"] = std::to_string(relay.port());
    admin::writeAlias(folder.config(), "ABI", relayed);

    // The demo data, written by an engine linked into this program.
    engine::Credentials login{env("EVENTS_TEST_PG_USER"), env("EVENTS_TEST_PG_PASSWORD")};
    {
      engine::Error err;
      std::unique_ptr<engine::Engine> setup = engine::startEngine(folder.options(), err);
      if (!setup) throw admin::EngineFailure(err);
      std::unique_ptr<engine::Connection> c;
      admin::check(engine::connectCreating(*setup, "SETUP", &login, c, err), err);
      admin::buildDemo(*c);
      addParticipants(*c);
    }
    // The same rows in a file for the Qt form peer.
    const std::string peerFile = folder.path() + "/peer.db";
    admin::writeAlias(folder.config(), "PEER", {{"DRIVER", "SQLITE"}, {"PATH", peerFile}});
    {
      engine::Error err;
      std::unique_ptr<engine::Engine> setup = engine::startEngine(folder.options(), err);
      if (!setup) throw admin::EngineFailure(err);
      std::unique_ptr<engine::Connection> c;
      admin::check(engine::connectCreating(*setup, "PEER", nullptr, c, err), err);
      admin::buildDemo(*c);
      addParticipants(*c);
    }

    data::Prompts prompts;
    prompts.login = [&](const std::string&, std::string& user, std::string& password) {
      user = login.userName;
      password = login.password;
      return true;
    };
    data::Session::Instance().SetPrompts(std::move(prompts));

    std::vector<Row> rows;
    scenarios(relay, rows, 0);
    for (std::size_t d = 0; d < delays.size(); ++d) {
      relay.setDelay(std::chrono::milliseconds(delays[d]));
      scenarios(relay, rows, d + 1);
    }

    // A gesture of one round trip should cost no more than that round trip
    // and 5 ms.
    std::string heads, rules;
    for (int oneWay : delays) {
      heads += " Time at " + std::to_string(2 * oneWay) + " ms | Over the round trips |";
      rules += "---:|---:|";
    }
    std::printf("Round trips (relay / driver) at the last delay, and time without delay and at each round trip\n\n");
    std::printf("| Scenario | Target | Round trips (relay / driver) | Time at 0 ms |%s\n", heads.c_str());
    std::printf("|---|---|---|---:|%s\n", rules.c_str());
    for (const Row& r : rows) {
      const Measure& last = r.byDelay.back();
      std::printf("| %s | %s | %.3g / %.3g |", r.scenario.c_str(), r.target.c_str(), last.relayTrips, last.driverTrips);
      if (r.byDelay[0].timed) std::printf(" %.1f ms |", r.byDelay[0].ms);
      else std::printf(" - |");
      for (std::size_t d = 0; d < delays.size(); ++d) {
        const Measure& m = r.byDelay[d + 1];
        if (m.timed) std::printf(" %.1f ms | %+.1f ms |", m.ms, m.ms - m.relayTrips * 2 * delays[d]);
        else std::printf(" - | - |");
      }
      std::printf("\n");
    }
    std::printf("\nA walk of %d Next, medians of the step alone / until what it changed is painted again: ours", kWalk);
    for (std::size_t d = 0; d < walkMedians.size(); ++d)
      std::printf("%s %.3f / %.3f ms at %d ms", d ? "," : "", walkMedians[d].alone, walkMedians[d].painted,
                  d ? 2 * delays[d - 1] : 0);
    const StepTime peer = qtPeerStep(peerFile);
    std::printf(
        "; the Qt form peer (QSqlRelationalTableModel + QDataWidgetMapper, its rows read when it was "
        "selected) %.3f / %.3f ms, whatever the network.\n",
        peer.alone, peer.painted);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roundtrip_bench: %s\n", e.what());
    code = 1;
  }
  data::Session::Instance().Shutdown();
  std::string error;
  if (!pgServer.dropDatabase(database, error)) std::fprintf(stderr, "roundtrip_bench: %s\n", error.c_str());
  return code;
}
