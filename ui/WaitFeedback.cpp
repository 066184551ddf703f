#include "ui/WaitFeedback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

#include "ui/Guard.h"

namespace ui {
namespace {

// The panel appears after this long of one wait.
constexpr int kPanelDelayMs = 1000;
// The window is kept alive once a wait lasts this long: shorter waits (almost
// all of them) handle no events in between.
constexpr int kRepaintDelayMs = 100;
// A wait ends this long after the engine's last call.
constexpr int kQuietMs = 50;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// One wait for the server, from the engine's first call to 50 ms after its last.
class ServerWaitFeedback : public QObject {
 public:
  ServerWaitFeedback() {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] { End(); });
  }

  data::WaitAnswer Tick() {
    // Calls come about every 25 ms while one wait lasts; a longer gap means
    // the engine was not waiting meanwhile.
    if (!inWait_ || givenUp_ || sinceLastTick_.elapsed() > kQuietMs) Begin();
    sinceLastTick_.start();
    quiet_.start();  // restarts: the wait ends 50 ms after the last call
    if (ended_ || inTick_ || started_.elapsed() < kRepaintDelayMs) return Answer();
    inTick_ = true;
    if (!panel_ && started_.elapsed() >= kPanelDelayMs) ShowPanel();
    // Repaints, resizes and the panel's button; everything else waits.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    inTick_ = false;
    return Answer();
  }

  bool closeRequested() const { return closeRequested_; }
  // A failure raised by an event handled during a wait: shown once the wait
  // is over, since a box now would wait for input that is held back.
  bool deferFailure(std::exception_ptr failure) {
    if (!inTick_) return false;
    deferred_.push_back(failure);
    return true;
  }
  void endFeedback() {
    ended_ = true;
    delete panel_;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const bool forPanel = panel_ && receiver->isWidgetType() &&
                          (receiver == panel_ || panel_->isAncestorOf(static_cast<QWidget*>(receiver)));
    if (forPanel) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && panel_)
      giveUp_ = true;                             // the panel's Cancel from the keyboard
    if (IsUserInput(event->type())) return true;  // held back, as a modal wait would
    // Timers fire after the wait (a QTimer whose event is held back fires
    // again at its next interval): what they start may need the engine.
    if (event->type() == QEvent::Timer) return true;
    if (event->type() == QEvent::Close && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
      event->ignore();
      closeRequested_ = true;
      giveUp_ = true;
      closing_ = static_cast<QWidget*>(receiver);
      return true;
    }
    return false;
  }

 private:
  // A wait given up is over: the request ends, and the next one is a new
  // wait (given up too while the window is to close).
  data::WaitAnswer Answer() {
    if (!giveUp_) return data::WaitAnswer::KeepWaiting;
    givenUp_ = true;
    delete panel_;
    return data::WaitAnswer::GiveUp;
  }

  void Begin() {
    if (!inWait_) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
      closeRequested_ = false;
      closing_ = nullptr;
    }
    inWait_ = true;
    givenUp_ = false;
    started_.start();
    // Once the window is to close, every wait until then is given up.
    giveUp_ = closeRequested_;
  }

  void End() {
    if (!inWait_) return;
    inWait_ = false;
    QApplication::restoreOverrideCursor();
    delete panel_;
    for (const std::exception_ptr& failure : std::exchange(deferred_, {})) HandleFailure(failure);
    if (closeRequested_ && closing_) {
      // The close asked for during the wait, now that the request returned.
      closeRequested_ = false;
      closing_->close();
    }
    closing_ = nullptr;
  }

  void ShowPanel() {
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible()) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !window) window = w;
    }
    // Over the window's lower edge, or alone in the middle of the screen
    // while no window is shown yet (opening the tables at start-up).
    panel_ = window ? new QFrame(window) : new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel_->setObjectName("ServerWaitPanel");
    panel_->setFrameShape(QFrame::StyledPanel);
    panel_->setAutoFillBackground(true);
    panel_->setAccessibleName(QStringLiteral("Waiting for the database server"));
    auto* layout = new QHBoxLayout(panel_);
    auto* label = new QLabel(QStringLiteral("Waiting for the database server..."), panel_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel_);
    cancel->setObjectName("ServerWaitCancel");
    // Clicking it must not move the focus: leaving a field edit writes its text.
    cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label);
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { giveUp_ = true; });
    panel_->adjustSize();
    if (window) {
      panel_->move((window->width() - panel_->width()) / 2, window->height() - panel_->height() - 8);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      panel_->move(screen->availableGeometry().center() - panel_->rect().center());
    }
    panel_->show();
    panel_->raise();
  }

  QTimer quiet_;
  QElapsedTimer started_, sinceLastTick_;
  std::vector<std::exception_ptr> deferred_;
  bool inWait_ = false;
  QPointer<QFrame> panel_;
  QPointer<QWidget> closing_;
  bool giveUp_ = false;
  bool givenUp_ = false;
  bool closeRequested_ = false;
  bool inTick_ = false;
  bool ended_ = false;
};

ServerWaitFeedback& Feedback() {
  static auto* feedback = new ServerWaitFeedback;  // lives as long as the application
  return *feedback;
}

}  // namespace

data::WaitAnswer EngineActivity() { return Feedback().Tick(); }

bool CloseRequestedDuringWait() { return Feedback().closeRequested(); }

bool DeferFailureDuringWait(std::exception_ptr failure) { return Feedback().deferFailure(failure); }

void EndWaitFeedback() { Feedback().endFeedback(); }

}  // namespace ui
