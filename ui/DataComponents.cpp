// The window description's non-visual components: table cursors (TTable)
// and data sources (TDataSource) of the data layer.
#include <memory>

#include "data/cursor/DataSource.h"
#include "data/cursor/Table.h"
#include "ui/DataComponents.h"
#include "ui/Registry.h"

namespace ui {
namespace {

// Left and Top of a non-visual component only place it on the design
// surface; they are accepted and have no effect in the running window.
bool IsDesignPosition(const std::string& name, const SettingValue& value) {
  // The kind is part of the test: a Left given as a string is no position, and SetSetting then
  // refuses it.
  return (name == "Left" || name == "Top") && value.kind == SettingValue::Kind::Integer;
}

// Hands the settings of a description to the table cursor it owns. Names match by exact case and
// each goes with one kind of value; anything else is refused with false, which ReadDescription
// reports with the line.
class TableComponent : public Described {
 public:
  explicit TableComponent(const std::string& name) : table_(name) {}
  data::TComponent& Component() override { return table_; }

  bool SetSetting(const std::string& name, const SettingValue& value) override {
    if (IsDesignPosition(name, value)) return true;
    const bool isString = value.kind == SettingValue::Kind::String;
    const bool isBoolean = value.kind == SettingValue::Kind::Boolean;
    if (name == "DatabaseName" && isString) {
      table_.DatabaseName = value.text;
    } else if (name == "TableName" && isString) {
      table_.TableName = value.text;
    } else if (name == "IndexFieldNames" && isString) {
      table_.IndexFieldNames = value.text;
    } else if (name == "Filter" && isString) {
      table_.Filter = value.text;
    } else if (name == "Filtered" && isBoolean) {
      table_.Filtered = value.boolean;
    } else if (name == "Active" && isBoolean) {
      // With the opening put off, Active may stand before TableName or Filter in the description.
      table_.SetActive(value.boolean);  // only noted; opens in Loaded()
    } else {
      // Reached for an unknown name and also for a known one with the wrong kind of value, such as
      // Filtered = 1.
      return false;
    }
    return true;
  }

  void Loaded() override { table_.Loaded(); }

 private:
  data::TTable table_;
};

// The one setting with an effect here, DataSet, is a reference: IsReference makes ReadDescription
// hold it back until the components exist and then call SetReference instead of SetSetting.
class DataSourceComponent : public Described {
 public:
  explicit DataSourceComponent(const std::string& name) : source_(name) {}
  data::TComponent& Component() override { return source_; }

  bool SetSetting(const std::string& name, const SettingValue& value) override { return IsDesignPosition(name, value); }
  bool IsReference(const std::string& name) const override { return name == "DataSet"; }
  bool SetReference(const std::string& name, data::TComponent* target) override {
    // The cast gives null for a null target as well as for a component of another kind; either is
    // refused and the source stays as it was.
    auto* table = dynamic_cast<data::TTable*>(target);
    if (name != "DataSet" || !table) return false;
    source_.SetDataSet(table);
    return true;
  }
  void Loaded() override { source_.Loaded(); }

 private:
  data::TDataSource source_;
};

}  // namespace

std::unique_ptr<Described> MakeTableComponent(const std::string& name) {
  return std::make_unique<TableComponent>(name);
}

std::unique_ptr<Described> MakeDataSourceComponent(const std::string& name) {
  return std::make_unique<DataSourceComponent>(name);
}

}  // namespace ui
