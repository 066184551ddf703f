// TTable: settings, opening and closing, fields and notices.
#include <algorithm>

#include "DataSource.h"
#include "IndexChoice.h"
#include "Session.h"
#include "TableImpl.h"
#include "Text.h"

namespace data {

// Makes a missing record an ordinary answer (false), so that callers handle an empty table without
// an exception; other failures are raised.
bool FoundOrThrow(engine::Status status, const engine::Error& err) {
  if (status == engine::Status::Ok) return true;
  if (status == engine::Status::NoRecord) return false;
  raise(EDBEngineError(err));
}

// Takes the error by value to fill in a code where the engine gave none, so the exception raised
// always carries one.
void RaiseMissing(engine::Error err) {
  if (err.code == 0) err.code = engine::code::kNoRecord;
  raise(EDBEngineError(err));
}

namespace {

// Filter failures keep the engine's wording; a missing field is named by the
// cursor, a constant that does not convert and a syntax error by nobody.
[[noreturn]] void RaiseFilterFailure(const TComponent* cursor, const engine::Error& err) {
  const std::string message = EDBEngineError(err).Message();
  switch (err.code) {
    case engine::code::kFilterField: raise(EDatabaseError(cursor, message));
    case engine::code::kFilterType:
    case engine::code::kFilterSyntax: raise(EDatabaseError(message));
    default: raise(EDBEngineError(err));
  }
}

// Opens the table for reading and writing, else for reading only; asks for
// table passwords while the engine wants one and the user confirms.
std::unique_ptr<engine::Table> OpenEngineTable(Session& session, engine::Connection& connection,
                                               const std::string& name, bool& readWrite,
                                               engine::Error& readOnlyReason) {
  std::unique_ptr<engine::Table> table;
  engine::Error err;
  readWrite = true;
  // Each pass changes something before trying again: either readWrite drops to false, or the user
  // has confirmed the password dialog. The loop ends with the table or an exception.
  while (true) {
    switch (connection.openTable(name, readWrite, session.TablePasswords(), table, err)) {
      case engine::Status::Ok:
        return table;
      case engine::Status::ReadOnly:
        // A read-only answer to a read-only attempt leaves nothing further to try, so it is raised
        // instead of looping.
        if (!readWrite) raise(EDBEngineError(err));
        readWrite = false;
        // Kept only for this cause; otherwise the caller's readOnlyReason stays as it was.
        if (err.code == engine::code::kNetworkFile) readOnlyReason = err;
        break;
      case engine::Status::PasswordRequired: {
        const auto& prompt = session.GetPrompts().tablePassword;
        // The prompt edits the session's own list, which the next openTable call receives.
        // Passwords entered for one table are therefore offered for later ones too.
        if (!prompt || !prompt(session.TablePasswords())) raise(EDBEngineError(err));
        break;
      }
      default:
        raise(EDBEngineError(err));
    }
  }
}

}  // namespace

TTable::TTable(std::string name) : TComponent(std::move(name)), impl_(std::make_unique<Impl>()) {}

// No exception may leave a destructor, so a control that fails during the closing notice is
// swallowed. The sources are walked in a copy, as DetachSource may change the list during the
// loop.
TTable::~TTable() {
  try {
    Close();
  } catch (...) {
    CloseWithoutNotices();
  }
  for (TDataSource* source : std::vector<TDataSource*>(impl_->sources)) {
    try {
      source->SetDataSet(nullptr);
    } catch (...) {
      // Controls losing their cursor raise nothing; nothing to report here.
    }
  }
}

// Before Loaded the wish is only noted, so that the other properties can still be set; Loaded then
// opens the table if it was asked for.
void TTable::SetActive(bool active) {
  activeNoted_ = active;
  if (!impl_->loaded) return;
  if (active) Open();
  else Close();
}

void TTable::Loaded() {
  impl_->loaded = true;
  if (activeNoted_) Open();
}

// Everything that the engine can refuse is done on local variables first: order, fields, filter
// and first row. A failure up to that point leaves the cursor closed and its members untouched,
// while the connection stays with the session. Only then are the members filled, the cursor
// registered and the controls told.
void TTable::Open() {
  if (Active()) return;
  Session& session = Session::Instance();
  engine::Connection& connection = session.Connect(DatabaseName);
  bool readWrite = true;
  engine::Error readOnlyReason;
  std::unique_ptr<engine::Table> table = OpenEngineTable(session, connection, TableName, readWrite, readOnlyReason);

  engine::Error err;
  // Order and filter are set before first() is called, so the row it finds is the first one under
  // both.
  const int order = ChooseIndex(table->indexes(), IndexFieldNames, this);
  if (table->setOrder(order, err) != engine::Status::Ok) raise(EDBEngineError(err));

  std::vector<std::unique_ptr<TField>> fields;
  const auto& defs = table->fields();
  for (std::size_t i = 0; i < defs.size(); ++i) fields.push_back(TField::Make(this, static_cast<int>(i), defs[i]));

  if (!Filter.empty() && table->setFilter(Filter, false, err) != engine::Status::Ok) RaiseFilterFailure(this, err);
  table->setFilterActive(Filtered);

  engine::Row first;
  const bool found = FoundOrThrow(table->first(first, err), err);

  // Shared by all tables, so each opening in the run gets its own number, starting at 1; reopening
  // the same table gives a new one.
  static std::uint64_t openings = 0;
  impl_->table = std::move(table);
  impl_->opening = ++openings;
  impl_->lookups.clear();
  // Both must agree: the table was opened for writing, and the engine calls it writable.
  impl_->modifiable = readWrite && impl_->table->writable();
  impl_->readOnlyReason = std::move(readOnlyReason);
  impl_->order = order;
  // Must precede ShowRow, which sizes the row's values by the number of fields.
  fields_ = std::move(fields);
  state_ = TDataSetState::Browse;
  ShowRow(found ? &first : nullptr);
  bof_ = true;
  // An empty result, with no row or none passing the filter, opens normally at both ends with no
  // record.
  eof_ = !found;
  session.RegisterCursor(this);

  // A control that cannot bind refuses the open: the cursor closes again.
  try {
    NotifyActive();
    NotifyRecord(nullptr);
  } catch (...) {
    // ForceClose raises nothing of its own from the notices, so the bare throw passes on the
    // control's original exception.
    ForceClose();
    throw;
  }
}

// The notice comes after the state has changed, so controls that look at the cursor find it
// closed. Edits not yet posted are lost.
void TTable::Close() {
  if (!Active()) return;
  CloseWithoutNotices();
  NotifyActive();
}

// Does what SessionCursor promises: a control that raises during the notice cannot keep the cursor
// open or stop Session::Shutdown.
void TTable::ForceClose() {
  try {
    Close();
  } catch (...) {
    CloseWithoutNotices();
  }
}

// Does the actual closing for Close, ForceClose and the destructor. A second call returns at once.
void TTable::CloseWithoutNotices() {
  if (!Active()) return;
  if (state_ == TDataSetState::Edit) {
    engine::Error ignored;  // the table closes anyway, and its locks with it
    // Has to happen while the table object still exists, and uses the row as it was read, not the
    // edited values.
    impl_->table->unlock(impl_->current, ignored);
  }
  impl_->table.reset();
  impl_->window.clear();
  impl_->beforeInsert = {};
  // Destroys the TField objects: pointers and references from FindField and FieldByName end here.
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

// Returns the first match by SameText, or nullptr. FieldByName is the variant that raises instead.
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

// Never raises: without a record, or for an index out of range, it gives a shared null value. The
// reference points into the row buffer, so it should not be kept past a move or an edit.
const engine::Value& TTable::ValueAt(int field) const {
  static const engine::Value null;
  if (!hasRecord_ || field < 0 || static_cast<std::size_t>(field) >= impl_->values.size()) return null;
  return impl_->values[static_cast<std::size_t>(field)];
}

// Changes only the row buffer and marks it modified; nothing is sent to the engine here. The
// checks come first, so a refused value leaves the buffer as it was.
void TTable::SetValueAt(int field, const engine::Value& v) {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    raise(EDatabaseError(this, "Dataset not in edit or insert mode"));
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
    raise(EDatabaseError(this, Format("Field index %d out of range", field)));
  TField* target = fields_[static_cast<std::size_t>(field)].get();
  if (target->ReadOnly()) raise(EDatabaseError(Format("Field '%s' cannot be modified", target->FieldName().c_str())));
  // The buffer is empty after ShowRow(nullptr), so it is brought to full size before the index is
  // used.
  impl_->values.resize(fields_.size());
  impl_->values[static_cast<std::size_t>(field)] = v;
  modified_ = true;
  // Lookup rows read along with the record may no longer fit the changed value.
  impl_->lookupsFresh = false;
  NotifyRecord(target);
}

// Replaces the shown record, or clears it for nullptr. current keeps the row as the engine gave it
// and values is the copy that SetValueAt edits. Callers set bof_ and eof_ themselves and send the
// notices.
void TTable::ShowRow(const engine::Row* row) {
  impl_->neighbours = {};
  impl_->lookupsFresh = row != nullptr && !row->lookups.empty();
  // Records which lookups the rows belong to, as impl_->lookups may change afterwards.
  if (impl_->lookupsFresh) impl_->currentLookups = impl_->lookups;
  if (row != nullptr) {
    impl_->current = *row;
    impl_->values = row->values;
    // A row with fewer values than fields is filled up with default values, so each field has an
    // entry.
    impl_->values.resize(fields_.size());
  } else {
    impl_->current = {};
    impl_->values.clear();
  }
  hasRecord_ = row != nullptr;
  modified_ = false;
}

// A source is listed once however often it attaches, so it gets each notice once. The table does
// not own it.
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

// A null field stands for the whole record, as Open sends it; SetValueAt passes the one field that
// changed.
void TTable::NotifyRecord(TField* field) {
  // The lookup rows read with the record serve this notice only: a search
  // made later must read the list as it is then.
  struct Stale {
    Impl& impl;
    // In a destructor so that the flag is also cleared when a control raises during the notice.
    ~Stale() { impl.lookupsFresh = false; }
  } stale{*impl_};
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyRecordChanged(field);
}

void TTable::NotifyUpdateData() {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) s->NotifyUpdateData();
}

// Asks the sources in the order they attached and stops at the first that accepts; false means
// that none did.
bool TTable::NotifyFocus(TField* field) {
  for (TDataSource* s : std::vector<TDataSource*>(impl_->sources)) {
    if (s->NotifyFocusControl(field)) return true;
  }
  return false;
}

}  // namespace data
