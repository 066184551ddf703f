// A cursor meets other users' changes: the record it shows re-read, as
// Refresh would re-read it but with nothing posted and nothing moved that
// still exists, and its controls told.
#include <algorithm>

#include "data/base/Text.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/TableImpl.h"

namespace data {

bool TTable::Concerns(const engine::Changes& changes, const std::vector<engine::Value>& id) const {
  if (!Active()) return false;
  if (changes.everything) return true;
  const std::string& table = impl_->table->name();
  return std::any_of(changes.rows.begin(), changes.rows.end(), [&](const engine::Change& c) {
    return SameText(c.table, table) && (c.key.empty() || id.empty() || c.key == id);
  });
}

bool TTable::ConcernsWindow(const engine::Changes& changes) const {
  return std::any_of(impl_->window.begin(), impl_->window.end(),
                     [&](const engine::Row& row) { return Concerns(changes, row.id); });
}

const std::vector<engine::Value>& TTable::CurrentIdentity() const { return impl_->current.id; }

void TTable::ShowOthersChanges(const std::string& databaseName, const engine::Changes& changes) {
  if (SameText(databaseName, DatabaseName)) OthersChanged(changes);
}

void TTable::OthersChanged(const engine::Changes& changes) {
  if (ConcernsReadAhead(changes)) impl_->ahead = {};
  // No identity: any change to this table.
  if (state_ != TDataSetState::Browse || !Concerns(changes, {})) return;
  struct Showing {
    bool& flag;
    ~Showing() { flag = false; }
  } showing{showingOthers_ = true};
  engine::Error err;
  engine::Row row;
  if (!hasRecord_) {
    // Another user's record in a table that had none.
    ApplyLookups();
    if (FoundOrThrow(impl_->table->first(row, err), err)) {
      ShowRow(&row);
      bof_ = true;
      eof_ = false;
      NotifyRecord(nullptr);
    }
  } else if (Concerns(changes, impl_->current.id)) {
    ApplyLookups();
    const engine::Row from = impl_->current;
    if (FoundOrThrow(impl_->table->reread(from, row, err), err)) {
      // Unchanged: nothing to show, so nothing is drawn again.
      if (row.values != from.values || row.id != from.id) {
        ShowRow(&row);
        NotifyRecord(nullptr);
      }
    } else {
      // Gone (or no longer passing the filter): as after a Delete of it.
      ShowRow(nullptr);
      Reposition(from, false);
      NotifyRecord(nullptr);
    }
  }
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyOthersChanged(changes);
}

}  // namespace data
