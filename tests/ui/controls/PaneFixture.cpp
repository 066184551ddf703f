#include "PaneFixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "admin/Admin.h"
#include "engine/admin.h"
#include "ui/Guard.h"

namespace controls_test {

namespace {

// The suite's temporary folder, removed when the process ends.
struct TempFolder {
  std::filesystem::path path;
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};
TempFolder folder;

std::string& DatabasePath() {
  static std::string path;
  return path;
}

// The participants table as the demo database has it, without the name index.
constexpr const char* kSchema = R"(table TRESZTVEVO
  RAZON integer not null
  NEV varchar(30)
  SZUL date
  ELOADO char(1)
  primary key RAZON
)";

ui::SettingValue Integer(long long v) {
  ui::SettingValue value;
  value.integer = v;
  return value;
}

template <class Control>
Control* Place(QWidget& window, const std::string& name, int left, int top, int width,
               int height, int tabOrder) {
  auto* control = new Control(&window, name);
  control->SetSetting("Left", Integer(left));
  control->SetSetting("Top", Integer(top));
  control->SetSetting("Width", Integer(width));
  control->SetSetting("Height", Integer(height));
  control->SetSetting("TabOrder", Integer(tabOrder));
  return control;
}

}  // namespace

void PaneTest::SetUpTestSuite() {
  if (!DatabasePath().empty()) return;
  char pattern[] = "/tmp/events-controls-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder.path = pattern;
  const std::filesystem::path dir = folder.path;
  DatabasePath() = (dir / "events.db").string();
  const std::string ini = (dir / "engine.ini").string();
  admin::writeAlias(ini, "ABI", {{"DRIVER", "SQLITE"}, {"PATH", DatabasePath()}});
  // A second alias on a copy that only its readers may use (made by
  // OpenReadOnlyCopy).
  admin::writeAlias(ini, "ABIREAD", {{"DRIVER", "SQLITE"}, {"PATH", (dir / "read.db").string()}});
  setenv("EVENTS_ENGINE_CONFIG", ini.c_str(), 1);

  engine::Error err;
  std::unique_ptr<engine::Engine> engine(engine::startEngine(err));
  ASSERT_TRUE(engine) << (err.texts.empty() ? "" : err.texts[0]);
  std::unique_ptr<engine::Connection> connection;
  admin::check(engine::connectCreating(*engine, "ABI", nullptr, connection, err), err);
  admin::applySchema(*connection, admin::parseSchema(kSchema));
  connection.reset();
  engine->shutdown();
}

void PaneTest::SetUp() {
  errors.clear();
  ui::SetFailureHandler([this](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  });
  table.DatabaseName = "ABI";
  table.TableName = "TRESZTVEVO";
  table.IndexFieldNames = "RAZON";
  source.SetDataSet(&table);

  window = std::make_unique<QWidget>();
  window->resize(300, 230);
  edit1 = Place<ui::TDBEdit>(*window, "DBEdit1", 112, 56, 121, 21, 0);
  edit2 = Place<ui::TDBEdit>(*window, "DBEdit2", 112, 88, 121, 21, 1);
  edit3 = Place<ui::TDBEdit>(*window, "DBEdit3", 112, 120, 121, 21, 2);
  navigator = Place<ui::TDBNavigator>(*window, "DBNavigator1", 48, 184, 240, 25, 3);
  check = Place<ui::TDBCheckBox>(*window, "DBCheckBox1", 112, 152, 97, 17, 4);
  edit1->SetDataField("RAZON");
  edit2->SetDataField("NEV");
  edit3->SetDataField("SZUL");
  check->SetDataField("ELOADO");
  check->SetValueChecked("I");
  check->SetValueUnchecked("H");
  for (ui::Described* control : std::initializer_list<ui::Described*>{edit1, edit2, edit3, check,
                                                                      navigator})
    control->SetReference("DataSource", &source);
  QWidget::setTabOrder(edit1, edit2);
  QWidget::setTabOrder(edit2, edit3);
  QWidget::setTabOrder(edit3, check);
}

void PaneTest::TearDown() {
  window.reset();
  table.Close();
  ui::SetFailureHandler(nullptr);
}

void PaneTest::Store(const std::vector<Row>& rows) {
  Sql("DELETE FROM TRESZTVEVO");
  for (const Row& row : rows) {
    const std::string flag = row.flag ? "'" + *row.flag + "'" : "NULL";
    Sql("INSERT INTO TRESZTVEVO (RAZON, NEV, ELOADO) VALUES (" + std::to_string(row.razon) +
        ", '" + row.name + "', " + flag + ")");
  }
}

void PaneTest::Open() {
  table.Open();
  ActivateWindow();
}

void PaneTest::OpenReadOnlyCopy() {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(DatabasePath()).parent_path() / "read.db";
  fs::remove(copy);
  Sql("VACUUM INTO '" + copy.string() + "'");  // includes what the log holds
  fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  table.DatabaseName = "ABIREAD";
  Open();
}

void PaneTest::ActivateWindow() {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void PaneTest::Sql(const std::string& statement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message);
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text << " in " << statement;
}

std::optional<std::string> PaneTest::Stored(const std::string& column, int razon) {
  sqlite3* db = nullptr;
  sqlite3_open(DatabasePath().c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "SELECT " + column + " FROM TRESZTVEVO WHERE RAZON = ?";
  std::optional<std::string> result;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(statement, 1, razon);
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

int PaneTest::StoredCount() {
  sqlite3* db = nullptr;
  sqlite3_open(DatabasePath().c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  int count = -1;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM TRESZTVEVO", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    count = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

void PaneTest::AnswerNextBox(std::function<void(QMessageBox&)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    answer(*box);
  });
  poll->start();
}

void PaneTest::ClickButton(int button) {
  QTest::mouseClick(navigator, Qt::LeftButton, {}, navigator->ButtonRect(button).center());
}

int PaneTest::CurrentRazon() const {
  const data::TField* field = table.FindField("RAZON");
  return field && !field->IsNull() ? static_cast<int>(field->Value().asInteger()) : -1;
}

}  // namespace controls_test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
