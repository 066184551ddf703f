/*
 * Builds a small window whose controls all work on one table through one data source, and prepares
 * and reads the database behind it. The database is made once for the suite and shared by its
 * tests, so a test puts in its own rows with Store() before Open(). The controls see the table's
 * cursor, while Stored() and StoredCount() query the database itself, which shows whether a change
 * was really written.
 */
#include "PaneFixture.h"

#include <filesystem>

#include "Participants.h"

namespace controlstest {

namespace {

ui::SettingValue Integer(long long v) {
  ui::SettingValue value;
  value.integer = v;
  return value;
}

template <class Control>
Control* Place(QWidget& window, const std::string& name, int left, int top, int width, int height, int tabOrder) {
  // The window is the parent and deletes the control, so the returned pointer is good only until
  // the window is reset.
  auto* control = new Control(&window, name);
  control->SetSetting("Left", Integer(left));
  control->SetSetting("Top", Integer(top));
  control->SetSetting("Width", Integer(width));
  control->SetSetting("Height", Integer(height));
  control->SetSetting("TabOrder", Integer(tabOrder));
  return control;
}

}  // namespace

void PaneFixture::SetUpTestSuite() {
  auto database = uitest::WindowDatabase::WithRows(uitest::Driver::Sqlite, {{testsupport::participantTable()}, {}});
  // A second alias on a copy that only its readers may use (made by
  // OpenReadOnlyCopy).
  database->AddAlias("ABIREAD", {{"DRIVER", "SQLITE"}, {"PATH", database->File("read.db")}});
  // The alias has to be added before this, as the move leaves the local pointer empty.
  ShareDatabase(std::move(database));
}

void PaneFixture::SetUp() {
  CollectFailures();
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
  for (ui::Described* control : std::initializer_list<ui::Described*>{edit1, edit2, edit3, check, navigator})
    control->SetReference("DataSource", &source);
  // The navigator was created before the check box; these calls put the check box directly after
  // the last edit in the focus order.
  QWidget::setTabOrder(edit1, edit2);
  QWidget::setTabOrder(edit2, edit3);
  QWidget::setTabOrder(edit3, check);
}

void PaneFixture::TearDown() {
  // The controls go first, so none is left to react when the table closes.
  window.reset();
  table.Close();
  WindowFixture::TearDown();
}

void PaneFixture::Store(const std::vector<Row>& rows) {
  uitest::TableRows stored{"TRESZTVEVO", {"RAZON", "NEV", "ELOADO"}, {}};
  for (const Row& row : rows)
    stored.rows.push_back({engine::Value::integer(row.razon), engine::Value::text(row.name),
                           row.flag ? engine::Value::text(*row.flag) : engine::Value()});
  Database().Replace({stored});
}

void PaneFixture::Open() {
  table.Open();
  ShowAndActivate(*window);
}

void PaneFixture::OpenReadOnlyCopy() {
  namespace fs = std::filesystem;
  const fs::path copy = Database().File("read.db");
  // VACUUM INTO refuses a target that already has content, such as a copy left by an earlier test.
  fs::remove(copy);
  Sql("VACUUM INTO '" + copy.string() + "'");  // includes what the log holds
  fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  table.DatabaseName = "ABIREAD";
  Open();
}

void PaneFixture::Sql(const std::string& statement) {
  try {
    Database().Stored().Execute(statement);
  } catch (const std::exception& e) {
    // FAIL() leaves only this function; the calling test runs on.
    FAIL() << e.what() << " in " << statement;
  }
}

// A parameter can stand for a value but not for a column name, so only the key is bound.
std::optional<std::string> PaneFixture::Stored(const std::string& column, int razon) {
  return Database().Stored().Scalar("SELECT " + column + " FROM TRESZTVEVO WHERE RAZON = $1", {razon});
}

int PaneFixture::StoredCount() {
  return std::stoi(Database().Stored().Scalar("SELECT COUNT(*) FROM TRESZTVEVO").value());
}

int PaneFixture::CurrentRazon() const {
  const data::TField* field = table.FindField("RAZON");
  // -1 stands for a missing field and for a null key, so stored rows should not use it.
  return field && !field->IsNull() ? static_cast<int>(field->Value().asInteger()) : -1;
}

}  // namespace controlstest
