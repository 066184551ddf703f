// The drop-down list of a lookup box: a bordered pop-up window of its own
// that never takes the focus (keys reach it through the box). It keeps no
// copy of the list table: it reads from the list cursor only the rows it
// shows and moves that cursor as the user steps or scrolls.
#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "DBLookupComboBoxSearch.h"
#include "data/fields/Fields.h"
#include "data/fields/Value.h"

class QScrollBar;

namespace data {
class TTable;
}  // namespace data

namespace ui {

// Which part of a window of records read around the list cursor's current
// record the list shows, when that record should appear on `wantedRow` of
// `rows` rows. `windowSize` records were read, the current one at
// `currentIndex`; the window reaches one record beyond each edge of the
// shown rows wherever such a record exists.
struct ListPage {
  int first = 0;        // index in the window of the top row shown
  int count = 0;        // rows shown
  int currentRow = 0;   // row of the current record
  bool atStart = true;  // the top row is the first record
  bool atEnd = true;    // the bottom row is the last record
};
ListPage FitPage(int windowSize, int currentIndex, int wantedRow, int rows);

// Makes the list record with this key current. A null key, or a key the
// search cannot use, counts as not found, silently. A failure of the database
// engine (the server out of reach, say) also counts as not found, but it is
// reported, once until a lookup read succeeds again, so that an empty name
// is never mistaken for a missing record.
bool LocateQuietly(data::TTable& list, const data::Value& key);
// Reports an engine failure met by a lookup read (once, as above); false for
// any other failure, which a lookup ignores.
bool ReportLookupFailure(std::exception_ptr failure);
// A lookup read succeeded (a search, a row read with the data cursor's
// record, or the list's open): the next engine failure is reported again.
// One mark for the program: its boxes share one connection, so one outage
// is reported once, whichever box meets it first.
void LookupReadSucceeded();

class LookupList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 7;
  static constexpr int kBorder = 1;
  // Records a window of the list reads on each side of the current one at
  // most: the rows shown and one beyond them.
  static constexpr int kWindowReach = kMaxRows + 1;

  struct Source {
    data::TTable* table = nullptr;
    const data::TField* key = nullptr;
    const data::TField* list = nullptr;
  };

  explicit LookupList(QWidget* owner);

  // Sets the number of rows from the number of records, looks the highlighted
  // value up and reads the rows around it (or the first rows when it is
  // null or not found). Takes font and width from the caller beforehand.
  void Prepare(const Source& source, const data::Value& highlight, bool readOnly);
  // How many times the list has been prepared: each opening shows its
  // records as new objects to a screen reader.
  int Openings() const { return openings_; }
  // Shows the list below the box, or above it when it would leave the screen.
  void PopUp(const QRect& boxOnScreen);
  void Conceal();

  int RowCount() const { return rowCount_; }
  int FilledRows() const { return static_cast<int>(rows_.size()); }
  int RowHeight() const;
  QString RowText(int row) const;
  const data::Value& Highlight() const { return highlight_; }
  int HighlightedRow() const;  // -1 when the highlighted record is not shown
  // The key of a shown row, and the row that shows a key (-1: not shown).
  data::Value RowKey(int row) const { return row >= 0 && row < FilledRows() ? KeyOf(row) : data::Value(); }
  int RowOfKey(const data::Value& key) const;
  // Where a shown row stands in the list, from 1, as far as the list knows
  // it without reading through the list table: 0 when it does not know.
  int PositionOf(int row) const;
  // The number of records in the list, -1 when not known.
  std::int64_t Count() const { return count_; }
  bool ReadOnly() const { return readOnly_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  LookupSearchText& Search() { return search_; }

  // Keyboard: steps of the highlight (they empty the list's search text).
  void Step(int delta);
  void PageStep(int direction) { Step(direction * (rowCount_ - 1)); }
  void HighlightEnd(bool last);
  // Another user changed rows: the rows shown read again from the list
  // table where they stand, the highlight kept (a row gone gives its place
  // to the next).
  void ReadShownRowsAgain();
  // After a search made a record of the list cursor current: highlight it.
  void HighlightCurrent();
  // Scrolling: moves the shown rows, not the highlight.
  void Scroll(int rows);
  void ScrollToEnd(bool last);

  // The pointer while the left button is held, pressed in the list or
  // dragged into it from the box; the release ends it and asks to close.
  void Track(const QPoint& global);
  void EndTracking(const QPoint& global);
  bool Tracking() const { return tracking_; }
  bool ContainsGlobal(const QPoint& global) const;

  // Called when a release asks to close the list, with acceptance when the
  // pointer was over the list.
  std::function<void(bool accept)> closeRequested;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Reads the window around the list cursor's current record, then fits it.
  void Reload();
  // Shows the part of the window last read that puts the current record on
  // `currentRow_` of `rowCount_` rows.
  void Fit();
  data::Value KeyOf(int row) const;
  data::Value CurrentKey() const;
  int MiddleRow() const { return rowCount_ / 2; }
  // Makes the highlighted record current on the middle row, or the first
  // record on the top row when the highlight is null or not found.
  void FindHighlight();
  void HighlightRow(int row);
  void AutoStep();
  void ScrollAction(int action);
  void SyncScrollBar();

  Source source_;
  std::vector<std::vector<data::Value>> window_;  // last read; the current record at windowCurrent_
  int windowCurrent_ = -1;
  std::vector<std::vector<data::Value>> rows_;
  int rowCount_ = kMaxRows;
  int currentRow_ = 0;  // row of the list cursor's current record
  int windowSize_ = 0;  // records read by the last Reload()
  bool atStart_ = true, atEnd_ = true;
  // Position of the top row shown (0: not known), followed from the first
  // or the last record through every step and scroll.
  int topPosition_ = 0;
  std::int64_t count_ = -1;
  int openings_ = 0;
  data::Value highlight_;
  bool readOnly_ = false;
  LookupSearchText search_;
  QScrollBar* scrollBar_;
  bool tracking_ = false;
  int autoDirection_ = 0;
  QTimer autoTimer_;
};

}  // namespace ui
