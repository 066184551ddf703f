// Data sources and data links: how bound controls hear of a cursor's changes
// and how they ask it to start editing.
#pragma once

#include <string>
#include <vector>

#include "data/base/Component.h"
#include "data/cursor/Table.h"

namespace data {

class TDataSource;
class TField;

// The notice interface that a bound control implements. A data source calls
// these on every link bound to it, in the order the links were attached.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TTable* DataSet() const;

  bool Active() const;   // bound to an open cursor
  bool Editing() const;  // that cursor is in edit or insert state
  // The edit request: Edit on the cursor when AutoEdit and browsing; true
  // when the cursor is then in edit or insert state. Failures propagate.
  bool Edit();

  // Notices. Failures thrown here end the operation that caused the notice.
  virtual void ActiveChanged() {}                                 // cursor opened or closed
  virtual void RecordChanged(TField* /*field*/) {}                // null: the whole record
  virtual void StateChanged() {}                                  // record state changed
  virtual void UpdateData() {}                                    // collect request: write pending value
  virtual bool FocusControl(TField* /*field*/) { return false; }  // focus request
  // A lookup box's link: the field whose value the box searches for in its
  // list cursor. The cursor then has the engine read that list row with
  // each record it reads.
  virtual bool Lookup(int& /*field*/, TTable*& /*list*/) const { return false; }
  // Another user changed rows of the cursor's table (TTable::OthersChanged);
  // the cursor has shown its own record already.
  virtual void OthersChanged(const engine::Changes& /*changes*/) {}

 private:
  friend class TDataSource;
  TDataSource* source_ = nullptr;
};

// A link to one named field, as field edits, check boxes and lookup boxes use.
// Looks its field up (without regard to case) each time the cursor opens; a
// missing field raises "<ControlName>: Field '<name>' not found".
class TFieldDataLink : public TDataLink {
 public:
  explicit TFieldDataLink(const TComponent* control) : control_(control) {}

  // The control the link belongs to.
  const TComponent* Owner() const { return control_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);
  TField* Field() const { return field_; }
  bool CanModify() const;  // field writable and cursor modifiable

  // The control's modified mark for its pending value.
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }

  void ActiveChanged() override;

 protected:
  virtual void FieldChanged() {}  // the bound field was looked up anew

 private:
  const TComponent* control_;
  std::string fieldName_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

class TDataSource : public TComponent {
 public:
  explicit TDataSource(std::string name = {}) : TComponent(std::move(name)) {}
  ~TDataSource() override;

  TTable* DataSet() const { return dataSet_; }
  void SetDataSet(TTable* table);
  bool Enabled = true;
  bool AutoEdit = true;

  TDataSetState State() const;
  // The edit request of a control.
  void Edit();

  const std::vector<TDataLink*>& Links() const { return links_; }

  // Called by the cursor; pass each notice to every link.
  void NotifyActiveChanged();
  void NotifyRecordChanged(TField* field);
  void NotifyStateChanged();
  void NotifyUpdateData();
  bool NotifyFocusControl(TField* field);
  void NotifyOthersChanged(const engine::Changes& changes);

 private:
  friend class TDataLink;
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

  TTable* dataSet_ = nullptr;
  std::vector<TDataLink*> links_;
};

}  // namespace data
