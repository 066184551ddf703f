#include "EngineFixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace enginetest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "events-engine-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::writeFile(const std::string& name, const std::string& content) const {
  std::ofstream(path_ + "/" + name) << content;
}

ConfigFile::ConfigFile(const TempDir& dir, const std::string& content) {
  dir.writeFile("engine.ini", content);
  setenv("EVENTS_ENGINE_CONFIG", (dir.path() + "/engine.ini").c_str(), 1);
}

ConfigFile::~ConfigFile() { unsetenv("EVENTS_ENGINE_CONFIG"); }

std::vector<std::string> driversUnderTest() { return {"sqlite"}; }

void DriverTest::SetUp() {
  dir_ = std::make_unique<TempDir>();
  config_ = std::make_unique<ConfigFile>(*dir_, "[Test]\nDRIVER = SQLITE\nPATH = events.db\n");
  engine::Error err;
  engine_ = engine::startEngine(err);
  ASSERT_NE(engine_, nullptr) << describe(err);
  ASSERT_EQ(engine::connectCreating(*engine_, "TEST", nullptr, conn_, err), engine::Status::Ok)
      << describe(err);
}

void DriverTest::TearDown() {
  conn_.reset();
  if (engine_) {
    engine_->shutdown();
    delete engine_;
  }
  config_.reset();
  dir_.reset();
}

std::unique_ptr<engine::Connection> DriverTest::connectAgain() {
  std::unique_ptr<engine::Connection> c;
  engine::Error err;
  EXPECT_EQ(engine_->connect("test", nullptr, c, err), engine::Status::Ok) << describe(err);
  return c;
}

std::unique_ptr<engine::Table> DriverTest::open(const std::string& table, bool readWrite) {
  std::unique_ptr<engine::Table> t;
  engine::Error err;
  EXPECT_EQ(conn_->openTable(table, readWrite, {}, t, err), engine::Status::Ok) << describe(err);
  return t;
}

void DriverTest::create(const engine::TableSpec& spec) {
  engine::Error err;
  ASSERT_EQ(conn_->createTable(spec, err), engine::Status::Ok) << describe(err);
}

void DriverTest::index(const engine::IndexSpec& spec) {
  engine::Error err;
  ASSERT_EQ(conn_->createIndex(spec, err), engine::Status::Ok) << describe(err);
}

engine::Row DriverTest::insert(engine::Table& t, std::vector<engine::Value> values) {
  engine::Row written;
  engine::Error err;
  EXPECT_EQ(t.insert(values, written, err), engine::Status::Ok) << describe(err);
  return written;
}

namespace {
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  ~Raw() { sqlite3_close_v2(db); }
};
}  // namespace

std::vector<std::string> DriverTest::directOrder(const std::string& table, const std::string& column,
                                                 const std::string& orderBy) {
  Raw raw(databaseFile());
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  std::string sql = "SELECT " + column + " FROM " + table + " ORDER BY " + orderBy + ", rowid";
  EXPECT_EQ(sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(raw.db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out.push_back(t ? t : "<null>");
  }
  sqlite3_finalize(s);
  return out;
}

void DriverTest::directExec(const std::string& sql) {
  Raw raw(databaseFile());
  char* msg = nullptr;
  sqlite3_busy_timeout(raw.db, 5000);
  EXPECT_EQ(sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
}

engine::FieldDef field(const std::string& name, engine::FieldType type, int size, bool required) {
  engine::FieldDef f;
  f.name = name;
  f.type = type;
  f.size = size;
  f.required = required;
  return f;
}

std::string describe(const engine::Error& err) {
  char code[16];
  std::snprintf(code, sizeof code, "$%04X", err.code);
  std::string out = code;
  for (const auto& t : err.texts) out += " | " + t;
  return out;
}

std::string show(const engine::Value& v) {
  if (v.isNull()) return "<null>";
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isText()) return v.asText();
  if (v.isReal()) return std::to_string(v.asReal());
  return "<blob>";
}

}  // namespace enginetest
