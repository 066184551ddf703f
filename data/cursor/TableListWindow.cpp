// The lookup list's window of rows: what a lookup box needs of its list
// cursor (searches, relative moves and a window of a few records around the
// current one), and on the box's data cursor the list rows the engine reads
// along with each record. Each is a bounded number of engine calls; none
// reads the whole table.
#include <algorithm>
#include <cstdlib>

#include "data/cursor/DataSource.h"
#include "data/cursor/TableImpl.h"

namespace data {
namespace {

std::vector<engine::Row> Scan(engine::Table& table, const engine::Row& from, bool forward, int count) {
  std::vector<engine::Row> rows;
  if (count <= 0) return rows;
  engine::Error err;
  FoundOrThrow(table.scan(from, forward, count, rows, err), err);
  return rows;
}

}  // namespace

bool TTable::LocateKey(const engine::Value& key) {
  RequireActive();
  LeaveRecord();
  engine::Error err;
  engine::Row row;
  if (!FoundOrThrow(impl_->table->seekKey({key}, row, err), err)) return false;
  ShowFound(row);
  return true;
}

bool TTable::LocateKeyOrFirst(const engine::Value& key, int reach) {
  RequireActive();
  LeaveRecord();
  ApplyLookups();
  engine::Error err;
  engine::Row row;
  bool exact = false;
  Impl::Neighbours neighbours;
  const std::vector<engine::Value> wanted = key.isNull() ? std::vector<engine::Value>{} : std::vector{key};
  const bool found = FoundOrThrow(
      impl_->table->locateAround(wanted, reach, row, exact, neighbours.preceding, neighbours.following, err), err);
  ShowRow(found ? &row : nullptr);
  neighbours.held = found && reach > 0;
  neighbours.reach = reach;
  impl_->neighbours = std::move(neighbours);
  // As First when the key was not found: the beginning flag on.
  bof_ = !exact;
  eof_ = !found;
  NotifyRecord(nullptr);
  return exact;
}

void TTable::ShowFound(const engine::Row& row) {
  ShowRow(&row);
  bof_ = eof_ = false;
  NotifyRecord(nullptr);
}

void TTable::ApplyLookups() {
  std::vector<Impl::Lookup> wanted;
  for (TDataSource* source : impl_->sources) {
    for (TDataLink* link : source->Links()) {
      int field = -1;
      TTable* list = nullptr;
      if (link->Lookup(field, list) && list != nullptr && list->Active())
        wanted.push_back({field, list, list->impl_->opening});
    }
  }
  if (wanted == impl_->lookups) return;
  impl_->ahead = {};  // its records came with the lookups in force
  std::vector<engine::Lookup> lookups;
  for (const Impl::Lookup& l : wanted) lookups.push_back({l.field, l.list->impl_->table.get()});
  engine::Error err;
  if (impl_->table->setLookups(lookups, err) != engine::Status::Ok) {
    // Then every box searches its list itself, as it always may.
    wanted.clear();
    impl_->table->setLookups({}, err);
  }
  impl_->lookups = std::move(wanted);
}

const engine::LookupRow* TTable::LookedUp(int field, const TTable& list) const {
  if (!impl_->lookupsFresh || field < 0 || static_cast<std::size_t>(field) >= impl_->values.size() ||
      impl_->values[static_cast<std::size_t>(field)] != impl_->current.values[static_cast<std::size_t>(field)])
    return nullptr;
  const auto& hung = impl_->currentLookups;
  for (std::size_t i = 0; i < hung.size() && i < impl_->current.lookups.size(); ++i) {
    if (hung[i].field == field && hung[i].list == &list && hung[i].listOpening == list.impl_->opening)
      return impl_->current.lookups[i].read ? &impl_->current.lookups[i] : nullptr;
  }
  return nullptr;
}

void TTable::ShowLookedUp(const engine::LookupRow& found) {
  RequireActive();
  LeaveRecord();
  ShowFound(engine::Row{found.id, found.values, {}});
}

bool TTable::LocatePrefix(const TField& field, const std::string& prefix, int reach) {
  RequireActive();
  LeaveRecord();
  engine::Error err;
  engine::Row row;
  Impl::Neighbours neighbours;
  const engine::Status status = reach > 0
                                    ? impl_->table->seekPrefixAround(field.Index(), prefix, reach, row,
                                                                     neighbours.preceding, neighbours.following, err)
                                    : impl_->table->seekPrefix(field.Index(), prefix, row, err);
  if (!FoundOrThrow(status, err)) return false;
  ShowRow(&row);
  neighbours.held = reach > 0;
  neighbours.reach = reach;
  impl_->neighbours = std::move(neighbours);
  bof_ = eof_ = false;
  NotifyRecord(nullptr);
  return true;
}

int TTable::MoveBy(int distance) {
  RequireActive();
  LeaveRecord();
  if (distance == 0 || !hasRecord_) return 0;
  const bool forward = distance > 0;
  const int wanted = std::abs(distance);
  const std::vector<engine::Row> rows = Scan(*impl_->table, impl_->current, forward, wanted);
  if (!rows.empty()) ShowRow(&rows.back());
  const bool atEnd = static_cast<int>(rows.size()) < wanted;
  bof_ = !forward && atEnd;
  eof_ = forward && atEnd;
  NotifyRecord(nullptr);
  const int moved = static_cast<int>(rows.size());
  return forward ? moved : -moved;
}

std::vector<std::vector<engine::Value>> TTable::Window(int before, int count, int& currentIndex) {
  currentIndex = -1;
  impl_->window.clear();
  Impl::Neighbours held = std::move(impl_->neighbours);
  impl_->neighbours = {};
  if (!Active() || !hasRecord_ || count <= 0) return {};
  before = std::clamp(before, 0, count - 1);

  // While inserting, the new record stands in front of the one that was
  // current, so the rows after it begin with that record.
  const bool inserting = state_ == TDataSetState::Insert;
  const bool anchored = !inserting || impl_->hadRecordBeforeInsert;
  const engine::Row& anchor = inserting ? impl_->beforeInsert : impl_->current;

  // Enough records on each side for any split of the window, read in one
  // request (or with the search that made the record current).
  const int reach = count - 1;
  std::vector<engine::Row> preceding, following;
  if (held.held && state_ == TDataSetState::Browse && held.reach >= reach) {
    preceding = std::move(held.preceding);
    following = std::move(held.following);
  } else if (!inserting && ReadAheadCovers(reach)) {
    // Read with the move that made the record current (First, Last, a step).
    const Impl::ReadAhead& ahead = impl_->ahead;
    const auto upTo = static_cast<std::size_t>(reach);
    preceding.assign(ahead.before.begin(), ahead.before.begin() + std::min(upTo, ahead.before.size()));
    following.assign(ahead.after.begin(), ahead.after.begin() + std::min(upTo, ahead.after.size()));
  } else if (anchored) {
    engine::Error err;
    FoundOrThrow(impl_->table->around(anchor, reach, inserting ? reach - 1 : reach, preceding, following, err), err);
    if (inserting) following.insert(following.begin(), anchor);
  }
  // `before` records in front as far as there are, the rest after; at the
  // end of the order, filled up with more records from before.
  const int have = static_cast<int>(preceding.size()), haveAfter = static_cast<int>(following.size());
  int takeBefore = std::min(before, have);
  const int takeAfter = std::min(count - 1 - takeBefore, haveAfter);
  if (takeBefore == before) takeBefore = std::min(have, count - 1 - takeAfter);
  preceding.resize(static_cast<std::size_t>(takeBefore));
  following.resize(static_cast<std::size_t>(takeAfter));

  engine::Row shown = impl_->current;
  shown.values = impl_->values;
  std::reverse(preceding.begin(), preceding.end());
  impl_->window = std::move(preceding);
  currentIndex = static_cast<int>(impl_->window.size());
  impl_->window.push_back(std::move(shown));
  for (auto& row : following) impl_->window.push_back(std::move(row));

  std::vector<std::vector<engine::Value>> values;
  values.reserve(impl_->window.size());
  for (const auto& row : impl_->window) values.push_back(row.values);
  return values;
}

void TTable::GoTo(const std::vector<engine::Value>& rowValues) {
  RequireActive();
  auto held = std::find_if(impl_->window.begin(), impl_->window.end(),
                           [&](const engine::Row& row) { return row.values == rowValues && !row.id.empty(); });
  if (held != impl_->window.end()) {
    const engine::Row row = *held;
    LeaveRecord();
    ShowFound(row);
    return;
  }
  // Not among the rows last shown: search by the order's key values.
  if (impl_->order < 0) return;
  std::vector<engine::Value> key;
  for (const std::string& name : impl_->table->indexes()[static_cast<std::size_t>(impl_->order)].fields) {
    const TField* field = FindField(name);
    if (field == nullptr || static_cast<std::size_t>(field->Index()) >= rowValues.size()) return;
    key.push_back(rowValues[static_cast<std::size_t>(field->Index())]);
  }
  LeaveRecord();
  engine::Error err;
  engine::Row row;
  if (!FoundOrThrow(impl_->table->seekKey(key, row, err), err)) return;
  ShowFound(row);
}

std::int64_t TTable::RecordCount() {
  RequireActive();
  engine::Error err;
  std::int64_t count = 0;
  if (impl_->table->count(count, err) != engine::Status::Ok) raise(EDBEngineError(err));
  return count;
}

}  // namespace data
