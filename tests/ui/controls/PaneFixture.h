// A participant pane on a real SQLite database: Table1 on TRESZTVEVO in
// RAZON order, DataSource1, three field edits, the flag check box and the
// navigator, in a window of their own. Failures that would reach the error
// box are collected in `failures`.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/Table.h"
#include "ui/controls/DBCheckBox.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBNavigator.h"

namespace controlstest {

// One participant row: RAZON, NEV, ELOADO (nullopt stores null).
struct Row {
  int razon;
  std::string name;
  std::optional<std::string> flag;
};

class PaneFixture : public uitest::WindowFixture {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Replaces the table's rows (run before Open()).
  void Store(const std::vector<Row>& rows);
  void Open();
  // Opens Table1 on a read-only copy of the database instead.
  void OpenReadOnlyCopy();

  // A stored value read with SQLite directly; nullopt for null or no row.
  std::optional<std::string> Stored(const std::string& column, int razon);
  int StoredCount();
  void Sql(const std::string& statement);

  int CurrentRazon() const;

  data::TTable table{"Table1"};
  data::TDataSource source{"DataSource1"};
  std::unique_ptr<QWidget> window;
  ui::TDBEdit* edit1 = nullptr;  // RAZON (integer)
  ui::TDBEdit* edit2 = nullptr;  // NEV (character, 30)
  ui::TDBEdit* edit3 = nullptr;  // SZUL (date)
  ui::TDBCheckBox* check = nullptr;
  ui::TDBNavigator* navigator = nullptr;
};

}  // namespace controlstest
