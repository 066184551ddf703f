// The cursors a window opens as it loads, opened together: while an object
// of this class lives, a cursor whose stored Active is set only notes itself
// here when it is loaded, and Open() opens them all at once, in the order
// noted (TTable::OpenTogether: on a server, two requests for all of them
// instead of a few per cursor).
#pragma once

#include <vector>

namespace data {

class TTable;

class OpeningTogether {
 public:
  OpeningTogether();
  ~OpeningTogether();  // cursors noted and not opened stay closed
  OpeningTogether(const OpeningTogether&) = delete;
  OpeningTogether& operator=(const OpeningTogether&) = delete;

  // Opens the cursors noted so far; raises as TTable::Open does.
  void Open();

  // The object noting cursors now, if any.
  static OpeningTogether* Current();
  void Note(TTable* table) { noted_.push_back(table); }

 private:
  OpeningTogether* outer_;
  std::vector<TTable*> noted_;
};

}  // namespace data
