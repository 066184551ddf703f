// The window while a request waits for the database server, without a
// server: a fake activity source calls the wait feedback every 25 ms as the
// engine does while it waits, and the test looks at the window between calls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QtWait.h"
#include "ui/Guard.h"
#include "ui/WaitFeedback.h"

namespace {

using data::WaitAnswer;

struct WaitResult {
  WaitAnswer answer = WaitAnswer::KeepWaiting;
  qint64 ms = 0;  // until the last call
};

// One request that waits up to `ms`, calling the feedback as the engine does;
// `look` runs before each call with the time waited so far. Returns as the
// engine would: at the first GiveUp, or when the server answered.
WaitResult FakeWait(int ms, const std::function<void(qint64 elapsed)>& look = {}) {
  QElapsedTimer clock;
  clock.start();
  WaitResult result;
  while (clock.elapsed() < ms) {
    if (look) look(clock.elapsed());
    result.answer = ui::EngineActivity();
    result.ms = clock.elapsed();
    if (result.answer == WaitAnswer::GiveUp) break;
    QThread::msleep(25);
  }
  return result;
}

// A key as the window system delivers it: handled with the wait's events.
void PostKey(QWidget* to, Qt::Key key, const QString& text = {}) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

QFrame* Panel(QWidget& window) { return window.findChild<QFrame*>("ServerWaitPanel"); }
QPushButton* Cancel(QWidget& window) { return window.findChild<QPushButton*>("ServerWaitCancel"); }

// Counts the paints a widget gets.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget& w) { w.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A non-input event posted to it is handled when the window handles events.
class Poster : public QObject {
 public:
  std::function<void()> onEvent;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (onEvent) onEvent();
    return true;
  }
};

class WaitFeedbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "wait_feedback_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    window_.resize(400, 300);
    auto* layout = new QVBoxLayout(&window_);
    edit_ = new QLineEdit(&window_);
    layout->addWidget(edit_);
    window_.show();
    window_.activateWindow();
    edit_->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // The wait is over 50 ms after the last call, once events are handled.
  void AfterTheWait() { QTest::qWait(150); }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(WaitFeedbackTest, TheWindowRepaintsButHoldsInputAndTimersWhileItWaits) {
  PaintCount count(window_);
  bool timerFired = false;
  QTimer::singleShot(10, [&] { timerFired = true; });
  bool inputPosted = false, timerDuringWait = false;
  QString textDuringWait;
  bool busyPointer = false;
  const WaitResult wait = FakeWait(900, [&](qint64 elapsed) {
    window_.update();  // as an uncovered window asks
    busyPointer =
        busyPointer || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    if (elapsed >= 200 && !inputPosted) {
      inputPosted = true;
      PostKey(edit_, Qt::Key_A, "a");
    }
    if (elapsed >= 400) {
      textDuringWait = edit_->text();
      timerDuringWait = timerDuringWait || timerFired;
    }
  });
  EXPECT_EQ(wait.answer, WaitAnswer::KeepWaiting);
  EXPECT_GT(count.paints, 8) << "about one paint a call after the first 100 ms";
  EXPECT_TRUE(busyPointer);
  EXPECT_TRUE(inputPosted);
  EXPECT_EQ(textDuringWait, "") << "a key pressed during the wait is not typed";
  EXPECT_FALSE(timerDuringWait) << "what a timer starts may need the engine";
  AfterTheWait();
  EXPECT_TRUE(timerFired) << "the timer fires after the wait";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
  QTest::keyClicks(edit_, "b");
  EXPECT_EQ(edit_->text(), "b") << "input is taken again";
}

TEST_F(WaitFeedbackTest, AShortWaitHandlesNoEvents) {
  PaintCount count(window_);
  QTest::qWait(50);
  const int before = count.paints;
  FakeWait(75, [&](qint64) { window_.update(); });
  EXPECT_EQ(count.paints, before);
  EXPECT_EQ(Panel(window_), nullptr);
}

TEST_F(WaitFeedbackTest, ThePanelComesAfterASecondAndGoesWithTheWait) {
  qint64 firstSeen = -1;
  QString text, button;
  FakeWait(1500, [&](qint64 elapsed) {
    QFrame* panel = Panel(window_);
    if (firstSeen >= 0 || !panel || !panel->isVisible()) return;
    firstSeen = elapsed;
    if (auto* label = panel->findChild<QLabel*>()) text = label->text();
    if (QPushButton* cancel = Cancel(window_)) button = cancel->text();
  });
  ASSERT_GE(firstSeen, 0) << "no panel in a wait of 1.5 s";
  EXPECT_GE(firstSeen, 1000);
  EXPECT_EQ(text, "Waiting for the database server...");
  EXPECT_EQ(button, "Cancel");
  AfterTheWait();
  EXPECT_EQ(Panel(window_), nullptr);
}

// Cancel in the panel, or Esc, ends the request as a lost connection does;
// the next request is a wait of its own.
TEST_F(WaitFeedbackTest, CancelOrEscapeGiveUpTheWait) {
  const std::function<void(QWidget&)> ways[] = {
      [](QWidget& w) { QTest::mouseClick(Cancel(w), Qt::LeftButton); },
      [this](QWidget&) { PostKey(edit_, Qt::Key_Escape); },
  };
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "Cancel" : "Esc");
    bool done = false;
    const WaitResult wait = FakeWait(4000, [&](qint64) {
      QPushButton* cancel = Cancel(window_);
      if (done || !cancel || !cancel->isVisible()) return;
      done = true;
      ways[way](window_);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(wait.answer, WaitAnswer::GiveUp);
    EXPECT_LT(wait.ms, 2500);
    EXPECT_FALSE(ui::CloseRequestedDuringWait());
    AfterTheWait();
    EXPECT_EQ(Panel(window_), nullptr);
    EXPECT_EQ(FakeWait(200).answer, WaitAnswer::KeepWaiting) << "the next request waits again";
    AfterTheWait();
  }
}

TEST_F(WaitFeedbackTest, AnEscapeWithoutThePanelIsHeldLikeAnyKey) {
  bool pressed = false;
  const WaitResult wait = FakeWait(500, [&](qint64 elapsed) {
    if (elapsed < 200 || pressed) return;
    pressed = true;
    PostKey(edit_, Qt::Key_Escape);
  });
  EXPECT_TRUE(pressed);
  EXPECT_EQ(wait.answer, WaitAnswer::KeepWaiting);
}

TEST_F(WaitFeedbackTest, ClosingTheWindowEndsTheWaitAndClosesItAfterwards) {
  bool posted = false;
  const WaitResult wait = FakeWait(4000, [&](qint64 elapsed) {
    if (elapsed < 150 || posted) return;
    posted = true;
    QCoreApplication::postEvent(&window_, new QCloseEvent);
  });
  EXPECT_EQ(wait.answer, WaitAnswer::GiveUp);
  EXPECT_LT(wait.ms, 1000);
  EXPECT_TRUE(ui::CloseRequestedDuringWait());
  EXPECT_TRUE(window_.isVisible()) << "not while the request still returns";
  EXPECT_EQ(FakeWait(200).answer, WaitAnswer::GiveUp) << "any further request before the close is given up";
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !window_.isVisible(); }, 1000)) << "closed after the wait";
}

// A failure met by an event handled during the wait would need a box that
// cannot be answered now: it is shown once the wait is over.
TEST_F(WaitFeedbackTest, AFailureDuringTheWaitIsShownAfterIt) {
  int shown = 0;
  ui::SetFailureHandler([&](std::exception_ptr) { ++shown; });
  Poster poster;
  bool deferred = false, posted = false;
  poster.onEvent = [&] { deferred = ui::DeferFailureDuringWait(std::make_exception_ptr(std::runtime_error("lost"))); };
  FakeWait(500, [&](qint64 elapsed) {
    if (elapsed < 150 || posted) return;
    posted = true;
    QCoreApplication::postEvent(&poster, new QEvent(QEvent::User));
  });
  EXPECT_TRUE(deferred);
  EXPECT_EQ(shown, 0);
  AfterTheWait();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ui::DeferFailureDuringWait(std::make_exception_ptr(std::runtime_error("later"))))
      << "outside a wait a failure is handled at once";
  ui::SetFailureHandler(nullptr);
}

// What the controls do: a failure caught by the guard goes to the handler,
// but one raised by an event handled during the wait waits for its end.
TEST_F(WaitFeedbackTest, AGuardedFailureDuringTheWaitReachesTheHandlerAfterIt) {
  std::vector<std::string> shown;
  ui::SetFailureHandler([&](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      shown.emplace_back(e.what());
    }
  });
  Poster poster;
  poster.onEvent = [] { ui::Guarded([] { throw std::runtime_error("during"); }); };
  bool posted = false;
  FakeWait(500, [&](qint64 elapsed) {
    if (elapsed < 150 || posted) return;
    posted = true;
    QCoreApplication::postEvent(&poster, new QEvent(QEvent::User));
  });
  EXPECT_TRUE(posted);
  EXPECT_TRUE(shown.empty()) << "not while the wait lasts";
  AfterTheWait();
  EXPECT_EQ(shown, std::vector<std::string>{"during"});
  ui::Guarded([] { throw std::runtime_error("after"); });
  EXPECT_EQ(shown.back(), "after") << "outside a wait at once";
  ui::SetFailureHandler(nullptr);
}

// The request a close gave up fails; the window closes next, without a box.
TEST_F(WaitFeedbackTest, TheFailureOfARequestEndedByACloseIsNotShown) {
  int shown = 0;
  ui::SetFailureHandler([&](std::exception_ptr) { ++shown; });
  bool posted = false;
  const WaitResult wait = FakeWait(4000, [&](qint64 elapsed) {
    if (elapsed < 150 || posted) return;
    posted = true;
    QCoreApplication::postEvent(&window_, new QCloseEvent);
  });
  ASSERT_EQ(wait.answer, WaitAnswer::GiveUp);
  ui::Guarded([] { throw std::runtime_error("The connection to the database server was lost."); });
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !window_.isVisible(); }, 1000)) << "closed after the wait";
  EXPECT_EQ(shown, 0);
  ui::SetFailureHandler(nullptr);
}

}  // namespace
