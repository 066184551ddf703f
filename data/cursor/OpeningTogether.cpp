#include "data/cursor/OpeningTogether.h"

#include "data/cursor/Table.h"

namespace data {

namespace {
OpeningTogether* current = nullptr;
}  // namespace

OpeningTogether::OpeningTogether() : outer_(current) { current = this; }

OpeningTogether::~OpeningTogether() { current = outer_; }

OpeningTogether* OpeningTogether::Current() { return current; }

void OpeningTogether::Open() {
  std::vector<TTable*> tables;
  tables.swap(noted_);
  // Cursors loaded from here on open at once again.
  current = outer_;
  TTable::OpenTogether(tables);
}

}  // namespace data
