// TTable: settings, opening and closing, fields and notices.
#include <algorithm>

#include "data/base/Text.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/TableImpl.h"
#include "data/session/Session.h"

namespace data {

// NoRecord is an ordinary answer, such as a search without a match; a status other than it and Ok
// becomes an exception with the engine's texts.
bool FoundOrThrow(engine::Status status, const engine::Error& err) {
  if (status == engine::Status::Ok) return true;
  if (status == engine::Status::NoRecord) return false;
  raise(EDBEngineError(err));
}

void RaiseMissing(engine::Error err) {
  // The caller needed a record, so an error left at code 0 is given the no-record code.
  if (err.code == 0) err.code = engine::code::kNoRecord;
  raise(EDBEngineError(err));
}

TTable::TTable(std::string name) : TComponent(std::move(name)), impl_(std::make_unique<Impl>()) {}

TTable::~TTable() {
  try {
    Close();
  } catch (...) {
    // When a control threw from its notice, the table is closed already and this returns at once;
    // it finishes the closing when an earlier step failed.
    CloseWithoutNotices();
  }
  // SetDataSet(nullptr) calls back into DetachSource, which erases from the list, so the loop runs
  // on a copy.
  for (TDataSource* source : std::vector<TDataSource*>(impl_->sources)) {
    try {
      source->SetDataSet(nullptr);
    } catch (...) {
      // Controls losing their cursor raise nothing; nothing to report here.
    }
  }
}

void TTable::SetActive(bool active) {
  activeNoted_ = active;
  // Before Loaded() the wish is only noted, as references to other components may not be resolved
  // yet.
  if (!impl_->loaded) return;
  if (active) Open();
  else Close();
}

void TTable::Loaded() {
  impl_->loaded = true;
  if (activeNoted_ && !openHeld_) Open();
}

bool TTable::LoadedActive() const { return impl_->loaded && activeNoted_ && !Active(); }

void TTable::Close() {
  if (!Active()) return;
  CloseWithoutNotices();
  NotifyActive();
}

void TTable::ForceClose() {
  try {
    Close();
  } catch (...) {
    CloseWithoutNotices();
  }
}

void TTable::CloseWithoutNotices() {
  if (!Active()) return;
  // The lock is freed while the engine table and the current row still exist; both are gone a few
  // lines below.
  if (state_ == TDataSetState::Edit) {
    engine::Error ignored;  // the table closes anyway, and its locks with it
    impl_->table->unlock(impl_->current, ignored);
  }
  impl_->table.reset();
  impl_->window.clear();
  impl_->beforeInsert = {};
  // This destroys the TField objects. Links still hold pointers to them until their ActiveChanged
  // runs, which Close() brings about right after.
  fields_.clear();
  state_ = TDataSetState::Inactive;
  ShowRow(nullptr);
  bof_ = eof_ = true;
  Session::Instance().UnregisterCursor(this);
}

void TTable::RequireActive() const {
  if (!Active()) raise(EDatabaseError(this, "Cannot perform this operation on a closed dataset"));
}

bool TTable::CanModify() const { return Active() && impl_->modifiable; }

TField* TTable::FindField(const std::string& name) const {
  for (const auto& field : fields_) {
    if (SameText(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TTable::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (field == nullptr) raise(EDatabaseError(this, Format("Field '%s' not found", name.c_str())));
  return *field;
}

const engine::Value& TTable::ValueAt(int field) const {
  // A reference is returned, so the null needs static storage. With three values, field 3 or -1
  // gives null, as does any field of a cursor without a record.
  static const engine::Value null;
  if (!hasRecord_ || field < 0 || static_cast<std::size_t>(field) >= impl_->values.size()) return null;
  return impl_->values[static_cast<std::size_t>(field)];
}

void TTable::SetValueAt(int field, const engine::Value& v) {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    raise(EDatabaseError(this, "Dataset not in edit or insert mode"));
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
    raise(EDatabaseError(this, Format("Field index %d out of range", field)));
  TField* target = fields_[static_cast<std::size_t>(field)].get();
  if (target->ReadOnly()) raise(EDatabaseError(Format("Field '%s' cannot be modified", target->FieldName().c_str())));
  // There may be fewer values than fields, or none, as ShowRow(nullptr) clears them; the resize
  // makes room before the write.
  impl_->values.resize(fields_.size());
  impl_->values[static_cast<std::size_t>(field)] = v;
  modified_ = true;
  // The lookup rows were read for the old value and no longer fit.
  impl_->lookupsFresh = false;
  NotifyRecord(target);
}

// Sets the cursor's own record state only: bof_, eof_ and the notice are left to the caller. Rows
// read ahead around the former record are dropped.
void TTable::ShowRow(const engine::Row* row) {
  impl_->neighbours = {};
  impl_->ahead = {};
  impl_->lookupsFresh = row != nullptr && !row->lookups.empty();
  if (impl_->lookupsFresh) impl_->currentLookups = impl_->lookups;
  if (row != nullptr) {
    impl_->current = *row;
    impl_->values = row->values;
    impl_->values.resize(fields_.size());
  } else {
    impl_->current = {};
    impl_->values.clear();
  }
  hasRecord_ = row != nullptr;
  modified_ = false;
}

void TTable::AttachSource(TDataSource* s) {
  if (std::find(impl_->sources.begin(), impl_->sources.end(), s) == impl_->sources.end()) impl_->sources.push_back(s);
}

void TTable::DetachSource(TDataSource* s) {
  auto& sources = impl_->sources;
  sources.erase(std::remove(sources.begin(), sources.end(), s), sources.end());
}

// Notices go to a copy of the list: a control may unbind itself meanwhile.
void TTable::NotifyActive() {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyActiveChanged();
}

void TTable::NotifyState() {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyStateChanged();
}

void TTable::NotifyRecord(TField* field) {
  // The lookup rows read with the record serve this notice only: a search
  // made later must read the list as it is then.
  struct Stale {
    Impl& impl;
    // A destructor does this so that the mark also goes off when a control throws.
    ~Stale() { impl.lookupsFresh = false; }
  } stale{*impl_};
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyRecordChanged(field);
}

void TTable::NotifyUpdateData() {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyUpdateData();
}

bool TTable::NotifyFocus(TField* field) {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) {
    // Focus goes to the first source with a control that accepts; later ones are not asked.
    if (s->NotifyFocusControl(field)) return true;
  }
  return false;
}

}  // namespace data
