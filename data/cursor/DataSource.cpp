/*
 * Passes a cursor's notices through a data source to its bound links, and their edit requests back
 * to the cursor. Link and source, like source and table, refer to each other, and whichever is
 * destroyed first removes itself from the other. A field link fetches its field pointer anew in
 * ActiveChanged, so that notice must follow a rebinding and an opening or closing of the cursor.
 */
#include "data/cursor/DataSource.h"

#include <algorithm>

#include "data/base/Errors.h"

namespace data {

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink() {
  // No notice goes out here: the derived control's part is already destroyed.
  if (source_ != nullptr) source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_ != nullptr) source_->RemoveLink(this);
  source_ = source;
  if (source_ != nullptr) source_->AddLink(this);
  ActiveChanged();
}

TTable* TDataLink::DataSet() const { return source_ != nullptr ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const { return source_ != nullptr && source_->State() != TDataSetState::Inactive; }

bool TDataLink::Editing() const {
  if (source_ == nullptr) return false;
  const TDataSetState state = source_->State();
  return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

bool TDataLink::Edit() {
  if (source_ == nullptr) return false;
  source_->Edit();
  return Editing();
}

// ----------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const std::string& name) {
  fieldName_ = name;
  ActiveChanged();
}

bool TFieldDataLink::CanModify() const { return field_ != nullptr && field_->CanModify(); }

void TFieldDataLink::ActiveChanged() {
  // A closing cursor has destroyed its fields by now, so the old pointer is dropped without being
  // used.
  field_ = nullptr;
  modified_ = false;
  if (Active() && !fieldName_.empty()) {
    field_ = DataSet()->FindField(fieldName_);
    if (field_ == nullptr) {
      // The control learns that it has no field before the failure leaves this method.
      FieldChanged();
      raise(EDatabaseError(control_, Format("Field '%s' not found", fieldName_.c_str())));
    }
  }
  FieldChanged();
}

// -------------------------------------------------------------- TDataSource

TDataSource::~TDataSource() {
  if (dataSet_ != nullptr) dataSet_->DetachSource(this);
  dataSet_ = nullptr;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    // Unbound first, so that Active() is false within the notice and the link keeps no pointer to
    // this source.
    link->source_ = nullptr;
    try {
      link->ActiveChanged();
    } catch (...) {
      // An unbound link raises nothing.
    }
  }
}

void TDataSource::SetDataSet(TTable* table) {
  if (table == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->DetachSource(this);
  dataSet_ = table;
  if (dataSet_ != nullptr) dataSet_->AttachSource(this);
  NotifyActiveChanged();
}

TDataSetState TDataSource::State() const {
  if (dataSet_ == nullptr || !Enabled) return TDataSetState::Inactive;
  return dataSet_->State();
}

void TDataSource::Edit() {
  // Browse state starts an edit only with AutoEdit; a cursor already in edit state has its lock
  // checked instead, and insert state needs neither.
  if (AutoEdit && State() == TDataSetState::Browse) dataSet_->Edit();
  else if (State() == TDataSetState::Edit) dataSet_->KeepRecordLock();
}

void TDataSource::AddLink(TDataLink* link) {
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

// A disabled data source passes nothing on: its controls see no cursor.
// Notices go to a copy of the list, as a link may unbind itself meanwhile.
void TDataSource::NotifyActiveChanged() {
  // Sent with Enabled off too: Active() is then false, and field links must still let go of their
  // field.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->ActiveChanged();
}

void TDataSource::NotifyRecordChanged(TField* field) {
  if (!Enabled) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->RecordChanged(field);
}

void TDataSource::NotifyStateChanged() {
  if (!Enabled) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->StateChanged();
}

void TDataSource::NotifyUpdateData() {
  if (!Enabled) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateData();
}

bool TDataSource::NotifyFocusControl(TField* field) {
  if (!Enabled) return false;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    // The first link to accept ends the search, so binding order decides between two controls on
    // one field.
    if (link->FocusControl(field)) return true;
  }
  return false;
}

void TDataSource::NotifyOthersChanged(const engine::Changes& changes) {
  if (!Enabled) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->OthersChanged(changes);
}

}  // namespace data
