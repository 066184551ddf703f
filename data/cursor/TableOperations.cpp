// The ten cursor operations: moves, insertion, editing, posting, cancelling,
// deleting and refreshing.
#include "data/cursor/TableImpl.h"
#include "data/session/Session.h"

namespace data {

void TTable::RefuseReadOnly() const {
  if (impl_->readOnlyReason.code != 0) raise(EDBEngineError(impl_->readOnlyReason));
  raise(EDatabaseError(this, "Cannot modify a read-only dataset"));
}

void TTable::LeaveRecord() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  NotifyUpdateData();
  if (modified_) Post();
  else Cancel();
}

void TTable::Reposition(const engine::Row& from, bool reread, const Reread* known) {
  ApplyLookups();
  engine::Error err;
  engine::Row row;
  bool found = false;
  if (known) {
    found = FoundOrThrow(known->status, known->error);
    if (found) row = known->row;
  } else {
    found = reread && FoundOrThrow(impl_->table->reread(from, row, err), err);
  }
  found = found || FoundOrThrow(impl_->table->next(from, row, err), err) ||
          FoundOrThrow(impl_->table->prior(from, row, err), err);
  ShowRow(found ? &row : nullptr);
  bof_ = eof_ = !found;
}

void TTable::First() { MoveToEnd(false); }
void TTable::Last() { MoveToEnd(true); }
void TTable::Next() { Step(true); }
void TTable::Prior() { Step(false); }

void TTable::MoveToEnd(bool last) {
  RequireActive();
  LeaveRecord();
  ApplyLookups();
  TakeArrivedChanges();
  const bool found = EndAhead(last);
  // The flag of the end reached goes on; the other one only without records.
  (last ? eof_ : bof_) = true;
  (last ? bof_ : eof_) = !found;
  NotifyRecord(nullptr);
}

void TTable::Step(bool forward) {
  RequireActive();
  LeaveRecord();
  // At the end already (or the beginning), the move asks the engine nothing:
  // a record added behind it since does not become current.
  const bool atEnd = forward ? eof_ : bof_;
  if (hasRecord_ && !atEnd) {
    ApplyLookups();
    TakeArrivedChanges();
  }
  // The notices shown may have taken the record away.
  if (hasRecord_ && !atEnd) {
    const bool found = StepAhead(forward);
    // Both flags off, then the one of this direction when nothing follows.
    (forward ? bof_ : eof_) = false;
    (forward ? eof_ : bof_) = !found;
  }
  NotifyRecord(nullptr);
}

void TTable::Insert() {
  RequireActive();
  LeaveRecord();
  if (!impl_->modifiable) RefuseReadOnly();
  // The new record takes the current one's place; that one and those after
  // it move one place on.
  impl_->hadRecordBeforeInsert = hasRecord_;
  impl_->beforeInsert = hasRecord_ ? impl_->current : engine::Row{};
  engine::Row blank;
  blank.values = impl_->table->blankValues();
  ShowRow(&blank);
  state_ = TDataSetState::Insert;
  NotifyState();
  NotifyRecord(nullptr);
}

void TTable::Edit() {
  RequireActive();
  if (state_ != TDataSetState::Browse) return;
  if (!impl_->modifiable) RefuseReadOnly();
  if (!hasRecord_) {
    Insert();
    return;
  }
  ApplyLookups();
  engine::Error err;
  engine::Row row;
  if (!FoundOrThrow(impl_->table->rereadAndLock(impl_->current, row, err), err)) RaiseMissing(err);
  ShowRow(&row);
  state_ = TDataSetState::Edit;
  NotifyState();
  NotifyRecord(nullptr);
}

void TTable::KeepRecordLock() {
  if (state_ != TDataSetState::Edit) return;
  engine::Error err;
  if (impl_->table->lock(impl_->current, err) == engine::Status::Ok) return;
  // A server out of reach is for the Post to report, not every key typed.
  if (err.code == engine::code::kRecordLocked) raise(EDBEngineError(err));
}

void TTable::Post() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    raise(EDatabaseError(this, "Dataset not in edit or insert mode"));
  NotifyUpdateData();
  for (const auto& field : fields_) {
    if (field->Required() && !field->ReadOnly() && field->IsNull()) {
      NotifyFocus(field.get());
      raise(EDatabaseError(Format("Field '%s' must have a value", field->FieldName().c_str())));
    }
  }

  // The write, the unlock and the re-read go in one request; the lookups
  // the re-read brings along are named first.
  ApplyLookups();
  engine::Error err;
  engine::PostAnswer answer;
  const bool editing = state_ == TDataSetState::Edit;
  const engine::Status status =
      impl_->table->post(editing ? &impl_->current : nullptr, impl_->values, editing, answer, err);
  Session::Instance().NoteWrite();  // whatever it answered: the write may have been made
  if (!FoundOrThrow(status, err)) RaiseMissing(err);

  // The write is done: whatever the re-read meets, the record is browsed.
  state_ = TDataSetState::Browse;
  const engine::Row written = answer.written;
  ShowRow(&written);
  const Reread reread{answer.reread, std::move(answer.again), std::move(answer.rereadError)};
  SettleInBrowse(&written, true, true, &reread);
  if (answer.unlocked == engine::Status::Failed) raise(EDBEngineError(answer.unlockError));
}

// After a write, cancel or delete has put the cursor in browse state: re-read
// at `from` (when given) and tell the data sources of the state (when it
// changed) and of the record, also when the re-read fails.
void TTable::SettleInBrowse(const engine::Row* from, bool reread, bool stateChanged, const Reread* known) {
  auto notify = [&] {
    if (stateChanged) NotifyState();
    NotifyRecord(nullptr);
  };
  try {
    if (from) Reposition(*from, reread, known);
  } catch (...) {
    notify();
    throw;
  }
  notify();
}

void TTable::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  const bool editing = state_ == TDataSetState::Edit;
  engine::Error unlockErr;
  const bool unlocked = !editing || impl_->table->unlock(impl_->current, unlockErr) != engine::Status::Failed;

  state_ = TDataSetState::Browse;
  const engine::Row back = editing ? impl_->current : impl_->beforeInsert;
  const bool hadRecord = editing || impl_->hadRecordBeforeInsert;
  ShowRow(nullptr);
  bof_ = eof_ = true;
  SettleInBrowse(hadRecord ? &back : nullptr, true, true);
  if (!unlocked) raise(EDBEngineError(unlockErr));
}

void TTable::Delete() {
  RequireActive();
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (!hasRecord_) raise(EDatabaseError(this, "Cannot perform this operation on an empty dataset"));
  engine::Error err;
  // A record that no longer exists counts as deleted.
  const engine::Status removed = impl_->table->remove(impl_->current, err);
  Session::Instance().NoteWrite();
  FoundOrThrow(removed, err);
  const bool wasEditing = state_ == TDataSetState::Edit;
  if (wasEditing) {
    engine::Error ignored;  // the record is gone; its lock guards nothing
    impl_->table->unlock(impl_->current, ignored);
  }
  state_ = TDataSetState::Browse;
  const engine::Row deleted = impl_->current;
  ShowRow(nullptr);
  bof_ = eof_ = true;
  SettleInBrowse(&deleted, false, wasEditing);
}

void TTable::Refresh() {
  RequireActive();
  LeaveRecord();
  if (hasRecord_) {
    Reposition(impl_->current, true);
  } else {
    ApplyLookups();
    engine::Error err;
    engine::Row row;
    const bool found = FoundOrThrow(impl_->table->first(row, err), err);
    ShowRow(found ? &row : nullptr);
    bof_ = eof_ = !found;
  }
  NotifyRecord(nullptr);
}

}  // namespace data
