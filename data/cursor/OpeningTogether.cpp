/*
 * Holds back the open that a table's Loaded() would do, then opens the active ones in one call;
 * Open() must therefore come after Loaded() has run for the tables.
 */
#include "data/cursor/OpeningTogether.h"

#include <utility>

#include "data/cursor/Table.h"

namespace data {

OpeningTogether::OpeningTogether(std::vector<TTable*> tables) : tables_(std::move(tables)) {
  for (TTable* table : tables_) table->openHeld_ = true;
}

OpeningTogether::~OpeningTogether() { Release(); }

void OpeningTogether::Release() {
  // A cursor loaded from here on opens at once again.
  for (TTable* table : std::exchange(tables_, {})) table->openHeld_ = false;
}

void OpeningTogether::Open() {
  std::vector<TTable*> opening;
  for (TTable* table : tables_)
    if (table->LoadedActive()) opening.push_back(table);
  // The list is gathered first, since Release() empties tables_.
  Release();
  TTable::OpenTogether(opening);
}

}  // namespace data
