// The cursors a window opens as it loads, opened together: the window hands
// over its cursors, whose open at Loaded() is then held back; Open() opens
// those stored active at once, in the order handed over
// (TTable::OpenTogether: on a server, two requests for all of them instead
// of a few per cursor).
#pragma once

#include <vector>

namespace data {

class TTable;

class OpeningTogether {
 public:
  explicit OpeningTogether(std::vector<TTable*> tables);
  ~OpeningTogether();  // cursors held back and not opened stay closed
  OpeningTogether(const OpeningTogether&) = delete;
  OpeningTogether& operator=(const OpeningTogether&) = delete;

  // Opens the cursors that were loaded stored active and lets go of the
  // rest; raises as TTable::Open does.
  void Open();

 private:
  void Release();

  std::vector<TTable*> tables_;
};

}  // namespace data
