// A cursor on a server reads records ahead: with the record a step or an
// end move asks for, up to the engine's reach beyond it in the same request,
// so that the steps among them ask the server nothing. What is held is never
// older than the notices say: any notice for the table (or for a list whose
// rows came along) drops it, and so does any write of this program, a
// refresh, a search, or a change of lookups. A local file reads nothing
// ahead (the engine's reach is 0): its step costs less than the window's
// upkeep, and it could only learn of other programs' changes by polling.
#include <algorithm>

#include "data/base/Text.h"
#include "data/cursor/TableImpl.h"
#include "data/session/Session.h"

namespace data {
namespace {

// Each side keeps at most this many reaches of records: a bounded window at
// any table size.
constexpr std::size_t kKeptReaches = 2;
// A window with fewer records than half a reach ahead of the steps asks to
// be extended.
constexpr std::size_t kLowReaches = 2;

void Trim(std::deque<engine::Row>& side, bool& reachesEnd, int reach) {
  const std::size_t kept = kKeptReaches * static_cast<std::size_t>(reach);
  if (side.size() <= kept) return;
  side.resize(kept);
  reachesEnd = false;
}

}  // namespace

std::vector<std::string> TTable::ListTables() const {
  std::vector<std::string> tables;
  for (const Impl::Lookup& l : impl_->lookups)
    if (l.list->impl_->table) tables.push_back(l.list->impl_->table->name());
  return tables;
}

void TTable::ShowKeepingReadAhead(const engine::Row& row) {
  Impl::ReadAhead kept = std::move(impl_->ahead);
  ShowRow(&row);
  impl_->ahead = std::move(kept);
}

void TTable::TakeArrivedChanges() {
  if (!impl_->ahead.held) return;
  if (impl_->ahead.writes != Session::Instance().Writes()) {
    impl_->ahead = {};
    return;
  }
  bool reached = true;
  Session::Instance().TakeChanges(reached);
}

bool TTable::ReadAheadCovers(int reach) const {
  const Impl::ReadAhead& ahead = impl_->ahead;
  const auto upTo = static_cast<std::size_t>(reach);
  return ahead.held && ahead.writes == Session::Instance().Writes() && state_ == TDataSetState::Browse &&
         (ahead.before.size() >= upTo || ahead.start) && (ahead.after.size() >= upTo || ahead.end);
}

bool TTable::ConcernsReadAhead(const engine::Changes& changes) const {
  const Impl::ReadAhead& ahead = impl_->ahead;
  if (!ahead.held) return false;
  if (changes.everything || Concerns(changes, {})) return true;
  return std::any_of(changes.rows.begin(), changes.rows.end(), [&](const engine::Change& c) {
    return std::any_of(ahead.lists.begin(), ahead.lists.end(),
                       [&](const std::string& list) { return SameText(c.table, list); });
  });
}

bool TTable::StepAhead(bool forward) {
  engine::Error err;
  const int reach = impl_->table->readAheadReach();
  if (reach <= 0) {
    engine::Row row;
    const bool found = FoundOrThrow(
        forward ? impl_->table->next(impl_->current, row, err) : impl_->table->prior(impl_->current, row, err), err);
    if (found) ShowRow(&row);
    return found;
  }
  Impl::ReadAhead& ahead = impl_->ahead;
  if (ahead.held) {
    auto& toward = forward ? ahead.after : ahead.before;
    auto& away = forward ? ahead.before : ahead.after;
    if (!toward.empty()) {
      const engine::Row row = std::move(toward.front());
      toward.pop_front();
      away.push_front(impl_->current);
      Trim(away, forward ? ahead.start : ahead.end, reach);
      ahead.forward = forward;
      ShowKeepingReadAhead(row);
      if (toward.size() * kLowReaches < static_cast<std::size_t>(reach) && !(forward ? ahead.end : ahead.start))
        Session::Instance().WantReadAhead();
      return true;
    }
    if (forward ? ahead.end : ahead.start) return false;
  }

  // Past the window, or none held: the record with those beyond it.
  std::vector<engine::Row> rows;
  FoundOrThrow(impl_->table->readAhead(&impl_->current, forward, reach + 1, rows, err), err);
  if (!ahead.held) ahead = {true, {}, {}, false, false, forward, ListTables(), Session::Instance().Writes()};
  ahead.forward = forward;
  (forward ? ahead.end : ahead.start) = static_cast<int>(rows.size()) <= reach;
  if (rows.empty()) return false;
  auto& away = forward ? ahead.before : ahead.after;
  away.push_front(impl_->current);
  Trim(away, forward ? ahead.start : ahead.end, reach);
  auto& toward = forward ? ahead.after : ahead.before;
  toward.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
  ShowKeepingReadAhead(rows.front());
  return true;
}

bool TTable::EndAhead(bool last) {
  engine::Error err;
  const int reach = impl_->table->readAheadReach();
  if (reach <= 0) {
    engine::Row row;
    const bool found = FoundOrThrow(last ? impl_->table->last(row, err) : impl_->table->first(row, err), err);
    ShowRow(found ? &row : nullptr);
    return found;
  }
  Impl::ReadAhead& ahead = impl_->ahead;
  if (hasRecord_ && ahead.held && (last ? ahead.end : ahead.start)) {
    // The end lies in the window: every record on the way moves behind.
    auto& toward = last ? ahead.after : ahead.before;
    auto& away = last ? ahead.before : ahead.after;
    if (toward.empty()) return true;
    away.push_front(impl_->current);
    for (std::size_t i = 0; i + 1 < toward.size(); ++i) away.push_front(std::move(toward[i]));
    const engine::Row row = std::move(toward.back());
    toward.clear();
    Trim(away, last ? ahead.start : ahead.end, reach);
    ahead.forward = !last;
    ShowKeepingReadAhead(row);
    return true;
  }

  // The end record with those next to it, in one request.
  std::vector<engine::Row> rows;
  FoundOrThrow(impl_->table->readAhead(nullptr, !last, reach + 1, rows, err), err);
  if (rows.empty()) {
    ShowRow(nullptr);
    return false;
  }
  Impl::ReadAhead kept{true, {}, {}, false, false, !last, ListTables(), Session::Instance().Writes()};
  (last ? kept.end : kept.start) = true;
  (last ? kept.start : kept.end) = static_cast<int>(rows.size()) <= reach;
  (last ? kept.before : kept.after)
      .assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
  impl_->ahead = std::move(kept);
  ShowKeepingReadAhead(rows.front());
  return true;
}

void TTable::ExtendReadAhead() {
  Impl::ReadAhead& ahead = impl_->ahead;
  if (!Active() || !ahead.held || state_ != TDataSetState::Browse || !hasRecord_) return;
  const int reach = impl_->table->readAheadReach();
  const bool forward = ahead.forward;
  auto& toward = forward ? ahead.after : ahead.before;
  if (ahead.writes != Session::Instance().Writes() || reach <= 0 || (forward ? ahead.end : ahead.start) ||
      toward.size() * kLowReaches >= static_cast<std::size_t>(reach))
    return;
  try {
    ApplyLookups();  // lookups changed meanwhile: the window is gone
    if (!ahead.held) return;
    std::vector<engine::Row> rows;
    engine::Error err;
    const engine::Row from = toward.empty() ? impl_->current : toward.back();
    if (impl_->table->readAhead(&from, forward, reach, rows, err) != engine::Status::Ok) return;
    (forward ? ahead.end : ahead.start) = static_cast<int>(rows.size()) < reach;
    for (auto& row : rows) toward.push_back(std::move(row));
    Trim(toward, forward ? ahead.end : ahead.start, reach);
  } catch (...) {
    // Reading ahead is the program's own idea: the user's next step meets
    // whatever failed here.
  }
}

}  // namespace data
