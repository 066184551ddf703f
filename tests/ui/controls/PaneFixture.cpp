#include "PaneFixture.h"

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "Participants.h"
#include "StoredRows.h"
#include "TempAlias.h"
#include "data/Session.h"
#include "admin/AdminSession.h"
#include "admin/Admin.h"
#include "ui/Guard.h"

namespace controls_test {

namespace {

// The suite's folder and configuration, removed when the process ends.
std::unique_ptr<testsupport::ScopedAlias> folder;

std::string& DatabasePath() {
  static std::string path;
  return path;
}

testsupport::StoredRows StoredTables() { return testsupport::StoredRows::OfSqliteFile(DatabasePath()); }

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
  folder = std::make_unique<testsupport::ScopedAlias>("events-controls");
  DatabasePath() = folder->file("events.db");
  folder->addAlias("ABI", {{"DRIVER", "SQLITE"}, {"PATH", DatabasePath()}});
  // A second alias on a copy that only its readers may use (made by
  // OpenReadOnlyCopy).
  folder->addAlias("ABIREAD", {{"DRIVER", "SQLITE"}, {"PATH", folder->file("read.db")}});

  data::Session::Instance().SetEngineFactory(data::EngineLibrary(data::DefaultEngineLibraryPath(), folder->options()));

  admin::AdminSession admin(folder->options(), "ABI", true);
  engine::Error err;
  admin::check(admin.connection().createTable(testsupport::participantTable(), err), err);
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
  try {
    StoredTables().Execute(statement);
  } catch (const std::exception& e) {
    FAIL() << e.what() << " in " << statement;
  }
}

std::optional<std::string> PaneTest::Stored(const std::string& column, int razon) {
  return StoredTables().Scalar("SELECT " + column + " FROM TRESZTVEVO WHERE RAZON = $1", {razon});
}

int PaneTest::StoredCount() { return std::stoi(StoredTables().Scalar("SELECT COUNT(*) FROM TRESZTVEVO").value()); }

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
