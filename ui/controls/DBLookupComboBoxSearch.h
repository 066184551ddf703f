// The text typed so far for the incremental search of a lookup box or of its
// open list: at most 32 characters, forgotten after a pause of more than two
// seconds. The clock is replaceable so that pauses can be simulated.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace ui {

class LookupSearchText {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds, monotonic
  static constexpr int kMaxLength = 32;
  static constexpr std::int64_t kPauseMs = 2000;

  LookupSearchText();
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Starts one typed character: the text is emptied first when more than
  // kPauseMs passed since the previous one. False when the text is full and
  // the character must be dropped.
  bool BeginCharacter();
  QString Extended(const QString& character) const { return text_ + character; }
  void Append(const QString& character) { text_ += character; }
  void Clear() { text_.clear(); }
  const QString& Text() const { return text_; }
  int Length() const;  // in characters, not UTF-16 units

 private:
  Clock clock_;
  QString text_;
  std::int64_t last_ = 0;
  bool started_ = false;
};

}  // namespace ui
