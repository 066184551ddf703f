// TTable: a table cursor. One open view of one table with its own order,
// filter, current record and record state, reading through the engine's
// keyset cursor. It holds only the record its controls show (and, for a
// lookup list, the few rows the list shows), never the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/base/Component.h"
#include "data/fields/Fields.h"
#include "data/session/SessionCursor.h"

namespace data {

class TDataSource;
class Database;
class OpeningTogether;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

class TTable : public TComponent, private SessionCursor {
 public:
  explicit TTable(std::string name = {});
  ~TTable() override;  // closes without posting

  // Stored settings.
  std::string DatabaseName;
  std::string TableName;
  std::string IndexFieldNames;
  std::string Filter;
  bool Filtered = false;
  // Active as stored: noted while loading, acted on in Loaded().
  void SetActive(bool active);
  bool Active() const { return state_ != TDataSetState::Inactive; }
  void Loaded() override;

  void Open();
  void Close();  // drops an unposted change, frees locks
  // Opens these cursors as Open would, one after another, but on a server
  // in two requests for all of them: their catalogs, then their first
  // records with the rows their lookup boxes show (TableOpening.cpp).
  static void OpenTogether(const std::vector<TTable*>& tables);

  TDataSetState State() const { return state_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return !hasRecord_; }
  bool Modified() const { return modified_; }
  bool CanModify() const;

  const std::vector<std::unique_ptr<TField>>& Fields() const { return fields_; }
  TField* FindField(const std::string& name) const;    // without regard to case
  TField& FieldByName(const std::string& name) const;  // "<Name>: Field '%s' not found"

  // The ten operations.
  void First();
  void Prior();
  void Next();
  void Last();
  void Insert();
  void Delete();
  void Edit();
  void Post();
  void Cancel();
  void Refresh();
  // A change asked for in the record being edited: its lock is checked, at
  // no round trip while the session holds it. A lock lost with its session
  // is taken again; one another user took meanwhile is reported at once.
  void KeepRecordLock();

  // What a lookup box needs of its list cursor.
  // Exact search on the order's first field; on success the row is current.
  bool LocateKey(const engine::Value& key);
  // The record with this key, as LocateKey finds it, or, when none has it
  // or the key is null, the first record, as First; in the same request up
  // to `reach` records on each side, which the next Window() shows without
  // reading again. Returns whether the key was found.
  bool LocateKeyOrFirst(const engine::Value& key, int reach);
  // Case-insensitive prefix search on a field; on success the row is current.
  // With `reach` > 0 the same request reads up to that many records on each
  // side of it, which the next Window() shows without reading again.
  bool LocatePrefix(const TField& field, const std::string& prefix, int reach = 0);
  // Moves by a signed count, stopping at either end; returns the count moved.
  int MoveBy(int distance);
  // Up to `count` consecutive records around the current one, the current
  // one at index `before` as far as records allow. `currentIndex` is where
  // the current record landed (-1 when the cursor holds none). Moves nothing.
  std::vector<std::vector<engine::Value>> Window(int before, int count, int& currentIndex);
  // Makes the record with these values (as returned by Window) current.
  void GoTo(const std::vector<engine::Value>& rowValues);
  // The row of `list` that the lookup of `field` found, read along with the
  // current record: only during the notice of a record just read, while the
  // field holds the value read; null otherwise (search the list then).
  const engine::LookupRow* LookedUp(int field, const TTable& list) const;
  // Makes a row of this cursor's table current that another cursor read
  // with its record, as LocateKey would have found it.
  void ShowLookedUp(const engine::LookupRow& found);
  std::int64_t RecordCount();

  // For fields: the current record's values, and writing one.
  const engine::Value& ValueAt(int field) const;
  void SetValueAt(int field, const engine::Value& v);

  // Other users' changes, as the engine reported them: in browse state the
  // current record is re-read where they may concern it and shown when it
  // differs (a record that is gone moves the cursor as a Delete of it
  // would; an empty cursor looks for a first record), and the bound
  // controls hear of them (a lookup box looks its value up again). A
  // cursor in edit or insert state is never touched. Nothing is posted.
  void OthersChanged(const engine::Changes& changes);
  // True while OthersChanged shows a record: controls keep caret and selection.
  bool ShowingOthersChanges() const { return showingOthers_; }
  // Whether the changes may concern the row with this identity, or one of
  // the rows of the last Window().
  bool Concerns(const engine::Changes& changes, const std::vector<engine::Value>& id) const;
  bool ConcernsWindow(const engine::Changes& changes) const;
  // The current record's identity (empty when the cursor holds none).
  const std::vector<engine::Value>& CurrentIdentity() const;

  // Data sources register themselves here.
  void AttachSource(TDataSource* s);
  void DetachSource(TDataSource* s);

 private:
  struct Impl;

  // Opening in steps: the engine table with its order, fields and filter
  // (nothing of the cursor changes); then the cursor active on it with no
  // record yet; then its first record; then the notices. Opening together
  // announces every cursor active before any first record is read.
  struct Opening;
  Opening OpenEngine();
  void Install(Opening opening);
  void ShowFirst(const engine::Row* first);
  void NotifyOpened();
  // The rest of opening alone, from an engine table opened for this cursor:
  // its first record, the cursor active on it, the notices.
  void OpenAlone(Opening opening);
  // The first record of a cursor already announced active, and its notice.
  void ReadFirstAlone();

  // Closes without any notice, dropping an unposted change and its lock.
  void CloseWithoutNotices();
  void ForceClose() override;
  void ShowOthersChanges(const std::string& databaseName, const engine::Changes& changes) override;
  void RequireActive() const;
  // Insert and Edit on a cursor that may only read: the engine's reason when
  // it gave one (a file on a network file system), else the usual refusal.
  [[noreturn]] void RefuseReadOnly() const;
  // The start of First, Prior, Next, Last, Insert and Refresh: the collect
  // request, then Post when modified, else Cancel.
  void LeaveRecord();
  // First and Last; Next and Prior.
  void MoveToEnd(bool last);
  void Step(bool forward);
  // Records read ahead on a server (TableReadAhead.cpp): the step of Next
  // and Prior, and the move of First and Last, from them where they reach,
  // else read with the records beyond; a record found there is shown. The
  // window extended in the direction of the steps, from the event loop.
  bool StepAhead(bool forward);
  bool EndAhead(bool last);
  void ExtendReadAhead() override;
  // Before a step answered without a request: the notices that arrived are
  // shown first, since that step sends nothing they could come with.
  void TakeArrivedChanges();
  // A record from the window made current, the window kept around it.
  void ShowKeepingReadAhead(const engine::Row& row);
  // Whether the records read ahead hold `reach` on each side of the
  // current one, or all there are, and still stand.
  bool ReadAheadCovers(int reach) const;
  // Whether the changes may concern the window's records.
  bool ConcernsReadAhead(const engine::Changes& changes) const;
  // The tables of the lookup lists in force, whose rows come with records.
  std::vector<std::string> ListTables() const;
  // Makes `row` the current record (none when null); clears the modified flag.
  void ShowRow(const engine::Row* row);
  // A row found by a search becomes current: both flags off, and the notice.
  void ShowFound(const engine::Row& row);
  // Hands the lookups of the bound lookup boxes to the engine before a
  // record is read, where they changed.
  void ApplyLookups();
  // The re-read after a write, a delete or a cancel: the record at `from`
  // (when `reread`), else the next one, else the previous one, else none.
  // Both flags go off, or on when no record is left.
  // A re-read already made (with the write, in the same request);
  // data/cursor/TableImpl.h defines it.
  struct Reread;
  void Reposition(const engine::Row& from, bool reread, const Reread* known = nullptr);
  void SettleInBrowse(const engine::Row* from, bool reread, bool stateChanged, const Reread* known = nullptr);
  void NotifyActive();
  void NotifyState();
  void NotifyRecord(TField* field);
  void NotifyUpdateData();
  bool NotifyFocus(TField* field);

  std::unique_ptr<Impl> impl_;
  TDataSetState state_ = TDataSetState::Inactive;
  bool bof_ = true, eof_ = true, hasRecord_ = false, modified_ = false;
  bool activeNoted_ = false;
  // Held back by an OpeningTogether, which opens the cursor after Loaded().
  friend class OpeningTogether;
  bool openHeld_ = false;
  bool LoadedActive() const;
  bool showingOthers_ = false;
  std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace data
