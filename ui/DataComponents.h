// The window description's non-visual components: a table cursor (TTable)
// and a data source (TDataSource) of the data layer, by stored name.
#pragma once

#include <memory>
#include <string>

#include "ui/Registry.h"

namespace ui {

std::unique_ptr<Described> MakeTableComponent(const std::string& name);
std::unique_ptr<Described> MakeDataSourceComponent(const std::string& name);

}  // namespace ui
