// TTable: opening a cursor, alone or together with others (the window's
// cursors at start-up), and the steps both ways share.
#include <algorithm>
#include <exception>
#include <optional>

#include "data/base/Text.h"
#include "data/cursor/IndexChoice.h"
#include "data/cursor/TableImpl.h"
#include "data/session/Session.h"

namespace data {

namespace {

// Filter failures keep the engine's wording; a missing field is named by the
// cursor, a constant that does not convert and a syntax error by nobody.
[[noreturn]] void RaiseFilterFailure(const TComponent* cursor, const engine::Error& err) {
  const std::string message = EDBEngineError(err).Message();
  switch (err.code) {
    case engine::code::kFilterField:
      raise(EDatabaseError(cursor, message));
    case engine::code::kFilterType:
    case engine::code::kFilterSyntax:
      raise(EDatabaseError(message));
    default:
      raise(EDBEngineError(err));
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
  while (true) {
    switch (connection.openTable(name, readWrite, session.TablePasswords(), table, err)) {
      case engine::Status::Ok:
        return table;
      case engine::Status::ReadOnly:
        if (!readWrite) raise(EDBEngineError(err));
        readWrite = false;
        if (err.code == engine::code::kNetworkFile) readOnlyReason = err;
        break;
      case engine::Status::PasswordRequired: {
        const auto& prompt = session.GetPrompts().tablePassword;
        if (!prompt || !prompt(session.TablePasswords())) raise(EDBEngineError(err));
        break;
      }
      default:
        raise(EDBEngineError(err));
    }
  }
}

// The cursors of one database, for the requests that serve them together.
struct DatabaseGroup {
  std::string name;
  std::vector<std::size_t> members;  // indexes into the cursors opened
};

std::vector<DatabaseGroup> GroupByDatabase(const std::vector<TTable*>& tables) {
  std::vector<DatabaseGroup> groups;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const DatabaseGroup& g) { return SameText(g.name, tables[i]->DatabaseName); });
    if (it == groups.end()) it = groups.insert(groups.end(), DatabaseGroup{tables[i]->DatabaseName, {}});
    it->members.push_back(i);
  }
  return groups;
}

}  // namespace

TTable::Opening TTable::OpenEngine() {
  Session& session = Session::Instance();
  engine::Connection& connection = session.Connect(DatabaseName);
  Opening opening;
  opening.table = OpenEngineTable(session, connection, TableName, opening.readWrite, opening.readOnlyReason);
  engine::Table& table = *opening.table;

  engine::Error err;
  opening.order = ChooseIndex(table.indexes(), IndexFieldNames, this);
  if (table.setOrder(opening.order, err) != engine::Status::Ok) raise(EDBEngineError(err));

  const auto& defs = table.fields();
  for (std::size_t i = 0; i < defs.size(); ++i)
    opening.fields.push_back(TField::Make(this, static_cast<int>(i), defs[i]));

  if (!Filter.empty() && table.setFilter(Filter, false, err) != engine::Status::Ok) RaiseFilterFailure(this, err);
  table.setFilterActive(Filtered);
  return opening;
}

void TTable::Install(Opening opening) {
  static std::uint64_t openings = 0;
  impl_->table = std::move(opening.table);
  impl_->opening = ++openings;
  impl_->lookups.clear();
  impl_->modifiable = opening.readWrite && impl_->table->writable();
  impl_->readOnlyReason = std::move(opening.readOnlyReason);
  impl_->order = opening.order;
  fields_ = std::move(opening.fields);
  state_ = TDataSetState::Browse;
  ShowFirst(nullptr);
  Session::Instance().RegisterCursor(this);
}

void TTable::ShowFirst(const engine::Row* first) {
  ShowRow(first);
  bof_ = true;
  eof_ = first == nullptr;
}

void TTable::NotifyOpened() {
  // A control that cannot bind refuses the open: the cursor closes again.
  try {
    NotifyActive();
    NotifyRecord(nullptr);
  } catch (...) {
    ForceClose();
    throw;
  }
}

void TTable::ReadFirstAlone() {
  engine::Row first;
  engine::Error err;
  try {
    const bool found = FoundOrThrow(impl_->table->first(first, err), err);
    ShowFirst(found ? &first : nullptr);
    NotifyRecord(nullptr);
  } catch (...) {
    ForceClose();
    throw;
  }
}

void TTable::OpenAlone(Opening opening) {
  engine::Row first;
  engine::Error err;
  const bool found = FoundOrThrow(opening.table->first(first, err), err);
  Install(std::move(opening));
  ShowFirst(found ? &first : nullptr);
  NotifyOpened();
}

void TTable::Open() {
  if (Active()) return;
  OpenAlone(OpenEngine());
}

void TTable::OpenTogether(const std::vector<TTable*>& wanted) {
  std::vector<TTable*> tables;
  for (TTable* t : wanted)
    if (t && !t->Active() && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  const std::vector<DatabaseGroup> groups = GroupByDatabase(tables);

  // The catalogs of every table of a database in one request; only a hint:
  // each open below reports its own failure.
  for (const DatabaseGroup& group : groups) {
    engine::Connection& connection = Session::Instance().Connect(group.name);
    std::vector<std::string> names;
    for (std::size_t i : group.members) names.push_back(tables[i]->TableName);
    engine::Error ignored;
    connection.prepareTables(names, ignored);
  }

  // Opened as Open opens them one after another: when one fails, those
  // before it open alone and the failure is raised.
  std::vector<Opening> openings;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    try {
      openings.push_back(tables[i]->OpenEngine());
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      for (std::size_t j = 0; j < i; ++j) tables[j]->OpenAlone(std::move(openings[j]));
      std::rethrow_exception(failure);
    }
  }

  // Active with no record yet and announced so, so that each lookup box
  // knows its list is open and its cursor can hand the engine that list
  // before its first record is read.
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i]->Install(std::move(openings[i]));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    try {
      tables[i]->NotifyActive();
    } catch (...) {
      // A control that cannot bind refuses the open, as Open would.
      const std::exception_ptr failure = std::current_exception();
      tables[i]->ForceClose();
      for (std::size_t j = i + 1; j < tables.size(); ++j) tables[j]->CloseWithoutNotices();
      for (std::size_t j = 0; j < i; ++j) tables[j]->ReadFirstAlone();
      std::rethrow_exception(failure);
    }
  }
  for (TTable* t : tables) t->ApplyLookups();

  // The first records, each database's in one request. Where that fails
  // they are read one at a time, so that the failure is the table's own.
  std::vector<std::optional<engine::Row>> firsts(tables.size());
  std::size_t failedAt = tables.size();
  engine::Error failure;
  for (const DatabaseGroup& group : groups) {
    std::vector<engine::Table*> engineTables;
    for (std::size_t i : group.members) engineTables.push_back(tables[i]->impl_->table.get());
    std::vector<engine::Row> rows;
    std::vector<engine::Status> found;
    engine::Error err;
    engine::Connection& connection = Session::Instance().Connect(group.name);
    if (connection.firstRows(engineTables, rows, found, err) == engine::Status::Ok) {
      for (std::size_t k = 0; k < group.members.size(); ++k)
        if (found[k] == engine::Status::Ok) firsts[group.members[k]] = std::move(rows[k]);
      continue;
    }
    for (std::size_t i : group.members) {
      engine::Row first;
      const engine::Status status = tables[i]->impl_->table->first(first, err);
      if (status == engine::Status::Failed) {
        if (i < failedAt) failedAt = i, failure = err;
        break;
      }
      if (status == engine::Status::Ok) firsts[i] = std::move(first);
    }
  }

  // Every record in place before the first notice of one, so that a lookup
  // box told of its cursor's record finds the list row read with it.
  for (std::size_t i = 0; i < failedAt; ++i) tables[i]->ShowFirst(firsts[i] ? &*firsts[i] : nullptr);
  for (std::size_t i = 0; i < failedAt; ++i) {
    try {
      tables[i]->NotifyRecord(nullptr);
    } catch (...) {
      for (std::size_t j = i; j < tables.size(); ++j) tables[j]->ForceClose();
      throw;
    }
  }
  // As when opened one after another: those from a failure on stay closed.
  for (std::size_t i = failedAt; i < tables.size(); ++i) tables[i]->ForceClose();
  if (failedAt < tables.size()) raise(EDBEngineError(failure));
}

}  // namespace data
