// A real SQLite database made through the engine core, an engine
// configuration naming it "ABI", and cursors opened on it through the data
// layer (which loads the engine module like the program does).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempAlias.h"
#include "data/base/Errors.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/Table.h"
#include "data/session/Session.h"
#include "engine/api.h"

namespace engine {
// Readable values in failure messages.
void PrintTo(const Value& v, std::ostream* os);
}  // namespace engine

namespace datatest {

using engine::Value;

inline Value I(std::int64_t v) { return Value::integer(v); }
inline Value T(std::string v) { return Value::text(std::move(v)); }

class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The database as another program sees it (the admin side of the engine).
  engine::Connection& Admin();
  // Ends the admin side, so that the database file is left alone.
  void CloseAdmin();
  void CreateTable(const engine::TableDefinition& definition);
  void CreateIndex(const std::string& table, const std::vector<std::string>& fields, bool descending = false);
  void InsertRows(const std::string& table, const std::vector<std::vector<Value>>& rows);
  std::int64_t CountRows(const std::string& table);

  // TRESZTVEVO (RAZON int32 key, NEV required, SZUL date, ELOADO char 1)
  // with one participant per RAZON, named "N<razon>", flag "I".
  void MakeParticipants(const std::vector<int>& razons);
  void MakeParticipantRows(const std::vector<std::vector<Value>>& rows);

  // Options of an engine that reads the test's configuration.
  engine::EngineOptions Options() const { return alias_->options(); }
  // Writes the configuration again with extra lines in the [ABI] section.
  void WriteConfig(const std::string& extraLines = "");

  std::unique_ptr<data::TTable> MakeCursor(const std::string& name, const std::string& table,
                                           const std::string& indexFieldNames);
  std::unique_ptr<data::TTable> OpenCursor(const std::string& name, const std::string& table,
                                           const std::string& indexFieldNames);
  // MakeParticipants(razons), then Table1 open on TRESZTVEVO in RAZON order.
  std::unique_ptr<data::TTable> OpenParticipants(const std::vector<int>& razons);

  std::string dir_;
  std::string dbPath_;

 private:
  std::unique_ptr<testsupport::ScopedAlias> alias_;
  std::unique_ptr<engine::Engine> admin_;
  std::unique_ptr<engine::Connection> adminConnection_;
};

// The class and message of the failure that `f` raises, or "none".
template <class F>
std::string FailureOf(F&& f) {
  try {
    f();
  } catch (const data::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "none";
}

// The RAZON of the cursor's current record (-1: none).
std::int64_t Razon(const data::TTable& t);

// A bound control stand-in: a pending text written at the collect request,
// focus requests and notices recorded.
class TestControl : public data::TComponent, public data::TFieldDataLink {
 public:
  explicit TestControl(std::string name) : TComponent(std::move(name)), TFieldDataLink(this) {}

  void Type(const std::string& text) {
    pending = text;
    SetModified(true);
  }
  void UpdateData() override {
    if (!Modified()) return;
    Field()->SetText(pending);
    SetModified(false);
  }
  bool FocusControl(data::TField* field) override {
    if (field != Field()) return false;
    focused = true;
    return true;
  }
  // Shows `field` of the records that `source` shows.
  void Link(const std::string& field, data::TDataSource& source) {
    SetFieldName(field);
    SetDataSource(&source);
  }
  void StateChanged() override { notices.push_back(Snapshot("state")); }
  void RecordChanged(data::TField* field) override { notices.push_back(Snapshot(field ? "field" : "record")); }

  std::string Snapshot(const std::string& what) const;

  std::string pending;
  bool focused = false;
  std::vector<std::string> notices;
};

}  // namespace datatest
