/*
 * Draws a row of equal-width buttons and turns mouse, key and timer input into calls on the table
 * behind link_. Presses from all three inputs end in Click, which runs Act under Guarded and tells
 * its caller whether Act returned normally. UpdateButtons derives enabled_ from the cursor state;
 * painting, mouse presses and Act read that array instead of asking the table again. pressed_ and
 * down_ track a held mouse button, while focused_ is the button the keys work on. Screen reader
 * notices are sent by comparing the present state with what was last announced.
 */
#include "DBNavigator.h"

#include <QtWidgets/qdrawutil.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "ControlBinding.h"
#include "DeleteConfirmation.h"
#include "NavigatorGlyphs.h"
#include "data/cursor/Table.h"
#include "ui/Announce.h"
#include "ui/Guard.h"

namespace ui {

namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

// Indexed by button number, so the order must follow the nb constants.
const char* const kHints[TDBNavigator::kButtonCount] = {
    "First record",  "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data",
};

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent, const std::string& name) : DataControl(parent, name) {
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(kMinButtonWidth * kButtonCount, kMinHeight);
  resize(kMinButtonWidth * kButtonCount, 25);
  // Single shot: RepeatTick restarts the timer only after its click has returned, so a slow step
  // cannot pile up ticks behind it.
  repeat_.setSingleShot(true);
  connect(&repeat_, &QTimer::timeout, this, [this] { RepeatTick(); });
}

bool TDBNavigator::SetSetting(const std::string& name, const SettingValue& value) {
  return SetControlSetting(*this, name, value);
}

bool TDBNavigator::SetReference(const std::string& name, data::TComponent* target) {
  if (name != "DataSource" || !BindDataSource(link_, target)) return false;
  UpdateButtons();
  return true;
}

QString TDBNavigator::Hint(int button) { return QString::fromLatin1(kHints[button]); }

void TDBNavigator::UpdateButtons() {
  const data::TTable* table = link_.DataSet();
  const bool open = link_.Active() && table;
  // With no open table both flags are false, and so is canModify; the tests of open below then
  // disable every button.
  const bool bof = open && table->Bof(), eof = open && table->Eof();
  const bool canModify = open && table->CanModify();
  const bool editing = open && link_.Editing();
  const std::array<bool, kButtonCount> before = enabled_;
  enabled_[nbFirst] = enabled_[nbPrior] = open && !bof;
  enabled_[nbNext] = enabled_[nbLast] = open && !eof;
  enabled_[nbInsert] = enabled_[nbRefresh] = canModify;
  // Bof and Eof together mean there is no record to delete. On the first of several records only
  // Bof is true: First and Prior go off, Delete stays on.
  enabled_[nbDelete] = canModify && !(bof && eof);
  enabled_[nbEdit] = canModify && !editing;
  enabled_[nbPost] = enabled_[nbCancel] = canModify && editing;
  // A step in the middle of the table changes no button: no paint for it.
  if (enabled_ != before) update();
  AnnounceChanges();
}

// The result is false only when Act did not run to its end. A press that Act ignores, or a delete
// the user declines, still counts as done.
bool TDBNavigator::Click(int button) {
  bool done = false;
  Guarded([&] {
    Act(button);
    done = true;
  });
  return done;
}

bool TDBNavigator::PressByKey(int button) {
  const bool done = Click(button);
  // Only a focused button says what its press changed.
  keyPressed_ = hasFocus() ? button : -1;
  AnnouncePress();
  return done;
}

void TDBNavigator::Act(int button) {
  // Keys and repeat ticks arrive here without a test of their own. When a held Next reaches the
  // end and its button goes off, further ticks do nothing until the release.
  if (button < 0 || button >= kButtonCount || !enabled_[button]) return;
  data::TTable* table = link_.DataSet();
  if (!table || !table->Active()) return;
  switch (button) {
    case nbFirst:
      table->First();
      break;
    case nbPrior:
      table->Prior();
      break;
    case nbNext:
      table->Next();
      break;
    case nbLast:
      table->Last();
      break;
    case nbInsert:
      table->Insert();
      break;
    case nbDelete:
      if (ConfirmDelete()) table->Delete();
      break;
    case nbEdit:
      table->Edit();
      break;
    case nbPost:
      table->Post();
      break;
    case nbCancel:
      table->Cancel();
      break;
    case nbRefresh:
      table->Refresh();
      break;
  }
}

// Width is shared out in whole button widths; the rest is trimmed away.
void TDBNavigator::TrimSize() {
  const int buttonWidth = std::max(width() / kButtonCount, kMinButtonWidth);
  const QSize wanted(buttonWidth * kButtonCount, std::max(height(), kMinHeight));
  // This resize calls resizeEvent again, but the second pass finds the size already right and
  // stops. Ten buttons at width 257 get 25 pixels each, if the minimum allows it, and the width
  // becomes 250, which gives 25 again.
  if (size() != wanted) resize(wanted);
}

QRect TDBNavigator::ButtonRect(int button) const {
  const int buttonWidth = width() / kButtonCount;
  return QRect(button * buttonWidth, 0, buttonWidth, height());
}

int TDBNavigator::ButtonAt(const QPoint& pos) const {
  for (int i = 0; i < kButtonCount; ++i)
    if (ButtonRect(i).contains(pos)) return i;
  return -1;
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  TrimSize();
}

void TDBNavigator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < kButtonCount; ++i) {
    const QRect r = ButtonRect(i);
    const bool sunken = down_ && pressed_ == i;
    qDrawWinButton(&painter, r, palette(), sunken, &palette().button());
    const QPoint shift = sunken ? QPoint(1, 1) : QPoint(0, 0);
    DrawNavigatorGlyph(painter, i, r.translated(shift), enabled_[i], palette());
    if (hasFocus() && i == focused_) {
      painter.save();
      painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      // The pen paints one pixel beyond the rectangle at right and bottom, so -4 there matches 3
      // at left and top: a 25-pixel button keeps 3 pixels free on both sides.
      painter.drawRect(r.adjusted(3, 3, -4, -4));
      painter.restore();
    }
  }
}

void TDBNavigator::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int button = ButtonAt(event->position().toPoint());
  if (button < 0 || !enabled_[button]) return;
  pressed_ = button;
  down_ = true;
  focused_ = button;
  // Other buttons act only on release. A hold with three ticks steps four times, because a release
  // over the button clicks once more.
  if (button == nbPrior || button == nbNext) repeat_.start(kFirstRepeatMs);
  update();
}

void TDBNavigator::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ < 0) return;
  const bool over = ButtonRect(pressed_).contains(event->position().toPoint());
  if (over != down_) {
    down_ = over;
    update();
  }
}

void TDBNavigator::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ < 0) return;
  const int button = pressed_;
  const bool over = ButtonRect(button).contains(event->position().toPoint());
  // The press ends before the action, so that a question or error box opened by Click finds no
  // button held and no timer running. StopPress resets pressed_, hence the copy above.
  StopPress();
  if (over) Click(button);
}

void TDBNavigator::StopPress() {
  repeat_.stop();
  pressed_ = -1;
  down_ = false;
  update();
}

void TDBNavigator::AnnounceChanges() {
  const int focused = hasFocus() ? focused_ : -1;
  const bool first = !std::exchange(noted_, true);
  for (int i = 0; i < kButtonCount; ++i) {
    if (enabled_[i] == announcedEnabled_[i]) continue;
    // Recorded even when nothing is sent, so a screen reader started later does not get old
    // changes.
    announcedEnabled_[i] = enabled_[i];
    if (first || !QAccessible::isActive()) continue;
    QAccessible::State changed;
    // Marks which state changed, not its new value: the bit is set for enabling too.
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(i);
    QAccessible::updateAccessibility(&event);
  }
  // The exchange stands first so that the focus is recorded on the first call as well, which
  // announces nothing.
  if (focused == std::exchange(announcedFocus_, focused) || first) return;
  if (focused >= 0) Announce(*this, QAccessible::Focus, focused);
}

void TDBNavigator::AnnouncePress() {
  if (!QAccessible::isActive()) return;
  // After the press has done all it does (the delete question included).
  QTimer::singleShot(0, this, [this] {
    if (!QAccessible::isActive()) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window()) return;
    // The action moved the focus to another control of this window, so that control is announced
    // instead of the button.
    if (focused != this) {
      AnnounceFocusAnew(*focused);
      return;
    }
    const int button = FocusedButton();
    ForgetPart(*this, button);
    Announce(*this, QAccessible::DescriptionChanged, button);
    Announce(*this, QAccessible::Focus, button);
  });
}

// While Prior or Next is held, it acts again at each tick the pointer is over
// it; a failure ends the repetition (and the press) after its error box.
void TDBNavigator::RepeatTick() {
  if (pressed_ < 0) return;
  if (down_ && !Click(pressed_)) {
    StopPress();
    return;
  }
  // Tested again because the press may have ended during Click. With the pointer off the button
  // the timer still runs, so repetition resumes when it returns.
  if (pressed_ >= 0) repeat_.start(kRepeatMs);
}

void TDBNavigator::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      keyPressed_ = -1;
      focused_ = std::max(focused_ - 1, 0);
      update();
      AnnounceChanges();
      break;
    case Qt::Key_Right:
      keyPressed_ = -1;
      focused_ = std::min(focused_ + 1, kButtonCount - 1);
      update();
      AnnounceChanges();
      break;
    case Qt::Key_Space:
      PressByKey(focused_);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Swallowed, so that the arrows do not reach the parent widget.
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The focused button is announced once Qt has announced the tool bar itself
// taking the focus, so that a screen reader settles on the button.
void TDBNavigator::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  QTimer::singleShot(0, this, [this] { AnnounceChanges(); });
}

void TDBNavigator::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  keyPressed_ = -1;
  update();
  // Records that no button has the focus; otherwise returning to the same button would not be
  // announced.
  AnnounceChanges();
}

}  // namespace ui
