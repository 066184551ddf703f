/*
 * Shows a few records of a lookup table in a pop-up window and moves a highlight among them. Two
 * things move separately: the table cursor, whose record belongs on row currentRow_, and
 * highlight_, a key that survives scrolling. Prepare must run before PopUp, since it sets the
 * source, the rows and the height. After that a step, scroll or pointer move places the cursor,
 * sets currentRow_ and calls Reload, which reads a window of records; Fit then cuts the shown rows
 * from it and updates the scroll bar. Painting draws from these stored rows.
 */
#include "LookupList.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <exception>

#include "ControlBinding.h"
#include "data/base/Errors.h"
#include "data/cursor/Table.h"
#include "data/fields/Fields.h"
#include "ui/Guard.h"

namespace ui {

namespace {

// Thumb positions: the scroll bar tells only whether the rows shown touch
// the first record, the last one, or neither.
constexpr int kThumbStart = 0, kThumbMiddle = 1, kThumbEnd = 2;

}  // namespace

namespace {
bool& LookupFailureShown() {
  static bool shown = false;
  return shown;
}
}  // namespace

// Rethrows the failure to learn its type, so it must not be null. True means an engine failure,
// even when it was passed over because one had been reported before.
bool ReportLookupFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const data::EDBEngineError&) {
    if (!LookupFailureShown()) {
      // Set before the report, so that another lookup failing while HandleFailure runs does not
      // report again.
      LookupFailureShown() = true;
      HandleFailure(failure);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void LookupReadSucceeded() { LookupFailureShown() = false; }

bool LocateQuietly(data::TTable& list, const data::Value& key) {
  try {
    const bool found = !key.isNull() && list.LocateKey(key);
    LookupReadSucceeded();
    return found;
  } catch (const std::exception&) {
    ReportLookupFailure(std::current_exception());
    return false;
  }
}

// With 9 records read, the current one at index 4, wanted on row 3 of 7, first is 1, count 7, and
// neither end is reached. With 5 records, first is clamped to 0, count is 5 and both ends are
// reached.
ListPage FitPage(int windowSize, int currentIndex, int wantedRow, int rows) {
  ListPage page;
  if (windowSize <= 0 || currentIndex < 0) return page;
  // The inner max keeps the upper bound from falling below 0 when fewer records than rows were
  // read; std::clamp needs ordered bounds.
  page.first = std::clamp(currentIndex - wantedRow, 0, std::max(0, windowSize - rows));
  page.count = std::min(rows, windowSize - page.first);
  page.currentRow = currentIndex - page.first;
  page.atStart = page.first == 0;
  page.atEnd = page.first + page.count >= windowSize;
  return page;
}

LookupList::LookupList(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setRange(kThumbStart, kThumbEnd);
  scrollBar_->setPageStep(1);
  scrollBar_->hide();
  // Qt emits this after moving the slider position but before changing the value, so the handler
  // can still put the thumb back.
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { Guarded([&] { ScrollAction(action); }); });
  connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] {
    Guarded([&] {
      const int at = scrollBar_->sliderPosition();
      // A thumb let go in the middle scrolls nothing; the sync below returns it to the position
      // that matches the rows shown.
      if (at == kThumbStart || at == kThumbEnd) ScrollToEnd(at == kThumbEnd);
      SyncScrollBar();
    });
  });
  autoTimer_.callOnTimeout(this, [this] { Guarded([&] { AutoStep(); }); });
}

int LookupList::RowHeight() const { return fontMetrics().height(); }

// Does not check the row: callers keep it within 0 to FilledRows() - 1.
data::Value LookupList::KeyOf(int row) const {
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(source_.key->Index())];
}

QString LookupList::RowText(int row) const {
  if (row < 0 || row >= FilledRows()) return {};
  const auto& values = rows_[static_cast<size_t>(row)];
  return QString::fromStdString(source_.list->TextOf(values[static_cast<size_t>(source_.list->Index())], true));
}

data::Value LookupList::CurrentKey() const { return source_.key->Value(); }

// Only places the cursor and sets currentRow_; the caller must Reload afterwards to show the
// result.
void LookupList::FindHighlight() {
  // The highlighted value, or else the first record, with the rows the list
  // shows around it, in one request.
  currentRow_ = 0;
  if (highlight_.isNull()) {
    // Outside the try block: with a null highlight a failure goes on to the caller.
    source_.table->LocateKeyOrFirst(highlight_, kWindowReach);
    return;
  }
  try {
    if (source_.table->LocateKeyOrFirst(highlight_, kWindowReach)) currentRow_ = MiddleRow();
    LookupReadSucceeded();
  } catch (const std::exception&) {
    // A failed search counts as not found.
    ReportLookupFailure(std::current_exception());
    source_.table->First();
  }
}

int LookupList::PositionOf(int row) const {
  return topPosition_ > 0 && row >= 0 && row < FilledRows() ? topPosition_ + row : 0;
}

int LookupList::RowOfKey(const data::Value& key) const {
  if (key.isNull()) return -1;
  for (int row = 0; row < FilledRows(); ++row)
    if (KeyOf(row) == key) return row;
  return -1;
}

int LookupList::HighlightedRow() const { return RowOfKey(highlight_); }

// The old rows and position are cleared before the first Reload, or Fit would match the new
// records against those of the previous opening. rowCount_ goes back to 7 first because both the
// middle row and the size of the window read depend on it.
void LookupList::Prepare(const Source& source, const data::Value& highlight, bool readOnly) {
  ++openings_;
  source_ = source;
  readOnly_ = readOnly;
  highlight_ = highlight;
  tracking_ = false;
  autoTimer_.stop();
  search_.Clear();
  rowCount_ = kMaxRows;
  rows_.clear();
  topPosition_ = 0;
  count_ = -1;
  // A screen reader says where the highlighted row stands in how many: the
  // engine counts the records (the list reads none for it).
  if (QAccessible::isActive()) {
    try {
      count_ = source_.table->RecordCount();
    } catch (const std::exception&) {
      count_ = -1;
    }
  }
  FindHighlight();
  Reload();
  // The list has as many rows as records when they are 1 to 6, else 7. The
  // window just read holds every record exactly when there are fewer than 7,
  // which tells the count without counting through the list table; and the
  // window just read is the one the list needs.
  if (windowSize_ >= 1 && windowSize_ < kMaxRows) {
    // With 4 records the list shrinks to 4 rows, and the second Fit reuses the window already
    // read. An empty table keeps 7 blank rows.
    rowCount_ = windowSize_;
    Fit();
  }
  resize(width(), rowCount_ * RowHeight() + 2 * kBorder);
}

void LookupList::PopUp(const QRect& boxOnScreen) {
  const QScreen* screen = QGuiApplication::screenAt(boxOnScreen.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  int top = boxOnScreen.bottom() + 1;
  // QRect::bottom() is the last pixel inside, hence the + 1. A box at top 700, 20 high, puts the
  // list at 720; if it is 114 high and the screen ends at 768, 834 is too far and the list goes to
  // 586.
  if (screen && top + height() > screen->geometry().bottom() + 1) {
    top = boxOnScreen.top() - height();
  }
  move(boxOnScreen.left(), top);
  show();  // a tool-tip window shows above the others
}

void LookupList::Conceal() {
  tracking_ = false;
  autoTimer_.stop();
  hide();
}

// The cursor must already be on the record meant for currentRow_. For row 3 of 7 it asks for 4
// records before the current one and 9 in all.
void LookupList::Reload() {
  // One record beyond each edge of the rows shown tells the scroll bar
  // whether the list can scroll further.
  window_ = source_.table->Window(currentRow_ + 1, rowCount_ + 2, windowCurrent_);
  windowSize_ = static_cast<int>(window_.size());
  Fit();
}

void LookupList::Fit() {
  const ListPage page = FitPage(windowSize_, windowCurrent_, currentRow_, rowCount_);
  // Where a row shown before stands in the new window tells how far the rows moved.
  int newTop = 0;
  const auto key = static_cast<size_t>(source_.key->Index());
  // Runs before rows_ is replaced, as it needs the old rows. If the top row was record 5 and a
  // page scroll of 7 makes it 12, the window starts at record 11, which was old row 6: 5 + 6 + 1 -
  // 0 = 12. The extra record at the edge provides that overlap; with no shared record the position
  // becomes unknown.
  for (int row = 0; topPosition_ > 0 && newTop == 0 && row < FilledRows(); ++row) {
    for (int i = 0; i < windowSize_; ++i) {
      if (window_[static_cast<size_t>(i)][key] != rows_[static_cast<size_t>(row)][key]) continue;
      newTop = topPosition_ + row + page.first - i;
      break;
    }
  }
  rows_.assign(window_.begin() + page.first, window_.begin() + page.first + page.count);
  currentRow_ = page.currentRow;
  atStart_ = page.atStart;
  atEnd_ = page.atEnd;
  if (atStart_) newTop = 1;
  if (atEnd_ && windowSize_ > 0) {
    // At the end, position and count give each other: 20 records with 7 shown put the top row at
    // 14, and a top row of 14 gives a count of 20. A count already known is not replaced.
    if (newTop <= 0 && count_ > 0) newTop = static_cast<int>(count_) - FilledRows() + 1;
    if (newTop > 0 && count_ < 0) count_ = newTop + FilledRows() - 1;
  }
  topPosition_ = std::max(newTop, 0);
  SyncScrollBar();
  update();
}

// The bar shows only while every row is filled. When the rows touch both ends, the start position
// wins.
void LookupList::SyncScrollBar() {
  const bool full = rowCount_ > 0 && FilledRows() == rowCount_;
  scrollBar_->setVisible(full);
  scrollBar_->setSliderPosition(atStart_ ? kThumbStart : atEnd_ ? kThumbEnd : kThumbMiddle);
}

void LookupList::Step(int delta) {
  if (readOnly_) return;
  search_.Clear();
  const int row = HighlightedRow();
  if (row < 0) {
    // The highlighted record is not shown: find it again (or the first
    // record) and highlight it without moving further.
    FindHighlight();
  } else {
    // Scrolling may have left the cursor away from the highlight, so the step starts from the
    // highlighted row itself.
    source_.table->GoTo(rows_[static_cast<size_t>(row)]);
    const int moved = source_.table->MoveBy(delta);
    // Uses the distance MoveBy returns, not the one asked for. From row 5 of 7, a move of 6 is
    // clamped to row 6, so the rows scroll and the new record stands at the bottom.
    currentRow_ = std::clamp(row + moved, 0, rowCount_ - 1);
  }
  highlight_ = CurrentKey();
  Reload();
}

void LookupList::HighlightEnd(bool last) {
  if (readOnly_) return;
  search_.Clear();
  ScrollToEnd(last);
  // ScrollToEnd has left the cursor on the first or last record, so its key is read only now; the
  // rows are already loaded and need just a repaint.
  highlight_ = CurrentKey();
  update();
}

void LookupList::ReadShownRowsAgain() {
  if (rows_.empty()) {
    FindHighlight();
  } else {
    source_.table->GoTo(rows_[static_cast<size_t>(std::clamp(currentRow_, 0, FilledRows() - 1))]);
    source_.table->Refresh();  // the row as stored, or the one after it
  }
  Reload();
}

void LookupList::HighlightCurrent() {
  highlight_ = CurrentKey();
  // Looked up in the rows still on screen: a record already shown keeps its row and the list does
  // not jump.
  const int shown = HighlightedRow();
  currentRow_ = shown >= 0 ? shown : MiddleRow();
  Reload();
}

void LookupList::Scroll(int rows) {
  search_.Clear();
  // Without rows there is no front() to start from.
  if (rows_.empty()) return;
  source_.table->GoTo(rows_.front());
  currentRow_ = 0;
  source_.table->MoveBy(rows);
  Reload();
}

void LookupList::ScrollToEnd(bool last) {
  search_.Clear();
  if (last) {
    source_.table->Last();
    currentRow_ = rowCount_ - 1;
  } else {
    source_.table->First();
    currentRow_ = 0;
  }
  Reload();
}

void LookupList::ScrollAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      Scroll(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      Scroll(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      Scroll(rowCount_);
      break;
    case QAbstractSlider::SliderPageStepSub:
      Scroll(-rowCount_);
      break;
    case QAbstractSlider::SliderToMinimum:
      ScrollToEnd(false);
      break;
    case QAbstractSlider::SliderToMaximum:
      ScrollToEnd(true);
      break;
    // SliderMove, which setSliderPosition also triggers, ends here without a sync; syncing would
    // pull the thumb back during a drag.
    default:
      return;  // a drag of the thumb acts on release
  }
  SyncScrollBar();
}

void LookupList::HighlightRow(int row) {
  if (readOnly_ || row < 0 || row >= FilledRows()) return;
  // Pointer moves within one row stop here instead of reading the table again.
  if (row == currentRow_ && KeyOf(row) == highlight_) return;
  search_.Clear();
  source_.table->GoTo(rows_[static_cast<size_t>(row)]);
  currentRow_ = row;
  highlight_ = KeyOf(row);
  Reload();
}

// Inside the rows it highlights at once; above or below them it leaves the stepping to the timer,
// which goes on while the pointer rests.
void LookupList::Track(const QPoint& global) {
  tracking_ = true;
  const int y = mapFromGlobal(global).y();
  const int top = kBorder, bottom = kBorder + rowCount_ * RowHeight();
  int distance = 0;
  if (y < top) {
    autoDirection_ = -1;
    distance = top - y;
  } else if (y >= bottom) {
    autoDirection_ = 1;
    distance = y - bottom + 1;
  } else {
    autoDirection_ = 0;
    autoTimer_.stop();
    HighlightRow((y - top) / RowHeight());
    return;
  }
  // The farther the pointer is from the list, the faster it steps.
  const int interval = std::max(20, 200 / (1 + distance / 8));
  // A timer already running at this interval is left alone, since restarting it on every pointer
  // move would keep putting off the next step. A distance of 1 gives 200 ms, 24 gives 50 ms, and
  // from 72 on it stays at 20 ms.
  if (!autoTimer_.isActive() || autoTimer_.interval() != interval) {
    autoTimer_.start(interval);
  }
}

void LookupList::AutoStep() {
  if (!tracking_ || autoDirection_ == 0) {
    autoTimer_.stop();
    return;
  }
  Step(autoDirection_);
}

void LookupList::EndTracking(const QPoint& global) {
  // Tracking ends before the callback runs, while the pointer test is made before the callback can
  // hide the list.
  tracking_ = false;
  autoTimer_.stop();
  if (closeRequested) closeRequested(ContainsGlobal(global));
}

bool LookupList::ContainsGlobal(const QPoint& global) const {
  return isVisible() && rect().contains(mapFromGlobal(global));
}

void LookupList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Base));
  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const int right = width() - kBorder - (scrollBar_->isVisible() ? scrollBar_->width() : 0);
  const int lineHeight = RowHeight();
  const Qt::Alignment align = source_.list ? AlignmentOf(source_.list->Alignment()) : Qt::AlignLeft;
  for (int row = 0; row < FilledRows(); ++row) {
    const QRect line(kBorder, kBorder + row * lineHeight, right - kBorder, lineHeight);
    // Compares keys rather than using currentRow_, because after a scroll the cursor's row is not
    // the highlighted one.
    const bool selected = !highlight_.isNull() && KeyOf(row) == highlight_;
    if (selected) painter.fillRect(line, pal.color(QPalette::Highlight));
    painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(line.adjusted(2, 0, -2, 0), align | Qt::AlignVCenter, RowText(row));
  }
}

void LookupList::resizeEvent(QResizeEvent*) {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  scrollBar_->setGeometry(width() - kBorder - extent, kBorder, extent, height() - 2 * kBorder);
}

void LookupList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Needed here because HighlightRow returns before clearing the search text when the press lands
  // on the row already highlighted.
  search_.Clear();
  Guarded([&] { Track(event->globalPosition().toPoint()); });
}

void LookupList::mouseMoveEvent(QMouseEvent* event) {
  if (tracking_) Guarded([&] { Track(event->globalPosition().toPoint()); });
}

void LookupList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tracking_) {
    Guarded([&] { EndTracking(event->globalPosition().toPoint()); });
  }
}

}  // namespace ui
