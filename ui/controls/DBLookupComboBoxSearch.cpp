/*
 * Times typed characters and counts the search text in code points, so that a surrogate pair uses
 * one place.
 */
#include "DBLookupComboBoxSearch.h"

#include <QList>

#include <chrono>

namespace ui {

LookupSearchText::LookupSearchText()
    : clock_([] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      }) {}

int LookupSearchText::Length() const { return static_cast<int>(text_.toUcs4().size()); }

bool LookupSearchText::BeginCharacter() {
  const std::int64_t now = clock_();
  if (started_ && now - last_ > kPauseMs) text_.clear();
  started_ = true;
  // The time moves on even when the text is full, so a dropped character also restarts the pause.
  last_ = now;
  return Length() < kMaxLength;
}

}  // namespace ui
