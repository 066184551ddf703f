/*
 * Gives each test its own SQLite database and reaches it from two sides: an administrative
 * connection that makes tables, indexes and rows, and the data layer's session, which opens
 * cursors on the same alias. Setup writes the configuration before it hands the session an engine
 * factory. The helpers that change or count data share one connection, opened on first use, and
 * turn a failed engine status into a std::runtime_error carrying the first error text.
 */
#include "DataFixture.h"

#include "Participants.h"
#include "engine/linked.h"

namespace engine {
// GoogleTest finds this overload through the argument's namespace, so it has to stay in engine.
// Blobs print only their size, as in "(2 bytes)".
void PrintTo(const Value& v, std::ostream* os) {
  if (v.isNull()) *os << "null";
  else if (v.isInteger()) *os << v.asInteger();
  else if (v.isReal()) *os << v.asReal();
  else if (v.isText()) *os << '"' << v.asText() << '"';
  else *os << "(" << v.asBlob().bytes.size() << " bytes)";
}
}  // namespace engine

namespace datatest {

void DataFixture::SetUp() {
  alias_ = std::make_unique<testsupport::ScopedAlias>("data-test");
  dir_ = alias_->folder();
  dbPath_ = alias_->file("abi.db");
  WriteConfig();
  // The session is a single shared instance, so its factory is set again for each test, from this
  // test's options.
  data::Session::Instance().SetEngineFactory(data::ProgramEngine(alias_->options()));
  data::Session::Instance().SetPrompts({});
}

// The session and the admin side end before alias_ is released, because both work with its options
// and database file.
void DataFixture::TearDown() {
  data::Session::Instance().Shutdown();
  CloseAdmin();
  alias_.reset();
}

// Needs alias_ and dbPath_, which SetUp assigns first. The extra text follows the PATH line
// directly, so it stays in the [ABI] section unless it opens another one.
void DataFixture::WriteConfig(const std::string& extraLines) {
  alias_->writeIni("[ABI]\nDRIVER=SQLITE\nPATH=" + dbPath_ + "\n" + extraLines);
}

void DataFixture::CloseAdmin() {
  // The connection was made from *admin_, so it goes before the engine.
  adminConnection_.reset();
  admin_.reset();
}

// Connects on the first call and again on the first call after CloseAdmin, so tests can close the
// admin side and still use the helpers later.
engine::Connection& DataFixture::Admin() {
  if (!adminConnection_) {
    engine::Error err;
    admin_ = engine::startEngine(alias_->options(), err);
    if (admin_ == nullptr) throw std::runtime_error("admin engine: " + (err.texts.empty() ? "" : err.texts[0]));
    if (engine::connectCreating(*admin_, "ABI", nullptr, adminConnection_, err) != engine::Status::Ok)
      throw std::runtime_error("admin connect: " + (err.texts.empty() ? "" : err.texts[0]));
  }
  return *adminConnection_;
}

// Callers pass the engine call itself as the first argument. This works because err is a
// reference: the call has filled it before the body reads its text.
static void Check(engine::Status s, const engine::Error& err, const char* what) {
  if (s != engine::Status::Ok)
    throw std::runtime_error(std::string(what) + ": " + (err.texts.empty() ? "" : err.texts[0]));
}

void DataFixture::CreateTable(const engine::TableDefinition& definition) {
  engine::Error err;
  Check(Admin().administration()->createTable(definition, err), err, "create table");
}

void DataFixture::CreateIndex(const std::string& table, const std::vector<std::string>& fields, bool descending) {
  engine::IndexDefinition definition;
  // Fields A and B of table X give "IX_X_A_B", or "IX_X_A_B_DESC" when descending, so both
  // directions can exist side by side.
  definition.name = "IX_" + table;
  for (const auto& f : fields) definition.name += "_" + f;
  if (descending) definition.name += "_DESC";
  definition.table = table;
  definition.fields = fields;
  definition.descending = descending;
  engine::Error err;
  Check(Admin().administration()->createIndex(definition, err), err, "create index");
}

void DataFixture::InsertRows(const std::string& table, const std::vector<std::vector<Value>>& rows) {
  engine::Error err;
  std::unique_ptr<engine::Table> t;
  Check(Admin().openTable(table, true, {}, t, err), err, "open");
  // A refused row throws out of the loop, so the rows after it are not tried.
  for (const auto& values : rows) {
    engine::Row written;
    Check(t->insert(values, written, err), err, "insert");
  }
}

std::int64_t DataFixture::CountRows(const std::string& table) {
  engine::Error err;
  std::unique_ptr<engine::Table> t;
  Check(Admin().openTable(table, false, {}, t, err), err, "open");
  std::int64_t n = 0;
  Check(t->count(n, err), err, "count");
  return n;
}

void DataFixture::MakeParticipantRows(const std::vector<std::vector<Value>>& rows) {
  CreateTable(testsupport::participantTable(/*nameRequired=*/true));
  InsertRows("TRESZTVEVO", rows);
}

void DataFixture::MakeParticipants(const std::vector<int>& razons) {
  std::vector<std::vector<Value>> rows;
  rows.reserve(razons.size());
  // Razon 7 becomes (7, "N7", null, "I"). Rows go in as listed, so insertion order can differ from
  // key order.
  for (int r : razons) rows.push_back({I(r), T("N" + std::to_string(r)), Value(), T("I")});
  MakeParticipantRows(rows);
}

// The cursor is returned closed, so a test can set more properties before opening it.
std::unique_ptr<data::TTable> DataFixture::MakeCursor(const std::string& name, const std::string& table,
                                                      const std::string& indexFieldNames) {
  auto t = std::make_unique<data::TTable>(name);
  t->DatabaseName = "ABI";
  t->TableName = table;
  t->IndexFieldNames = indexFieldNames;
  return t;
}

std::unique_ptr<data::TTable> DataFixture::OpenCursor(const std::string& name, const std::string& table,
                                                      const std::string& indexFieldNames) {
  auto t = MakeCursor(name, table, indexFieldNames);
  t->Open();
  return t;
}

std::unique_ptr<data::TTable> DataFixture::OpenParticipants(const std::vector<int>& razons) {
  MakeParticipants(razons);
  return OpenCursor("Table1", "TRESZTVEVO", "Razon");
}

std::int64_t Razon(const data::TTable& t) {
  const data::TField* f = t.FindField("RAZON");
  if (f == nullptr || f->IsNull()) return -1;
  return f->Value().asInteger();
}

std::string TestControl::Snapshot(const std::string& what) const {
  const data::TTable* t = DataSet();
  // Indexed by the numeric value of State(), so the order of these names must follow that
  // enumeration. A result reads like "record browse bof 1".
  static const char* states[] = {"inactive", "browse", "edit", "insert"};
  std::string s = what + " " + states[static_cast<int>(t->State())];
  s += t->Bof() ? " bof" : "";
  s += t->Eof() ? " eof" : "";
  return s + " " + std::to_string(Razon(*t));
}

}  // namespace datatest
