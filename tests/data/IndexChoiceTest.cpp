/*
 * Checks which index ChooseIndex picks for a wanted order, running one table of cases through a
 * single loop. Each case holds the index definitions, the wanted fields separated by semicolons
 * and the position expected in that list. A position of 0 or more is compared with the return
 * value, while -2 marks a case that has to throw, and then the text of the EDatabaseError is
 * compared instead.
 */
#include <gtest/gtest.h>

#include "data/base/Component.h"
#include "data/base/Errors.h"
#include "data/cursor/IndexChoice.h"

namespace {

engine::IndexDef Index(std::vector<std::string> fields, bool descending = false, bool expression = false) {
  engine::IndexDef d;
  d.fields = std::move(fields);
  d.descending = descending;
  d.expression = expression;
  return d;
}

TEST(IndexChoice, RulesOfTheOrders) {
  struct Case {
    const char* what;
    std::vector<engine::IndexDef> indexes;
    std::string wanted;
    int chosen;  // -2: no index serves
  } cases[] = {
      {"exact, any case", {Index({"RAZON"})}, "Razon", 0},
      {"longer index serves its leading fields", {Index({"RAZON", "NEV"})}, "razon", 0},
      {"exact wins over a longer one listed first", {Index({"RAZON", "EAZON"}), Index({"RAZON"})}, "RAZON", 1},
      {"first exact one wins", {Index({"EAZON"}), Index({"eazon"})}, "EAZON", 0},
      {"pair served by a longer index", {Index({"X"}), Index({"RAZON", "EAZON", "Y"})}, "RAZON;EAZON", 1},
      {"single field does not serve a pair", {Index({"RAZON"})}, "RAZON;EAZON", -2},
      {"name merely beginning alike", {Index({"RAZONX"})}, "RAZON", -2},
      {"descending never used", {Index({"EAZON"}, true)}, "EAZON", -2},
      {"expression never used", {Index({"upper(EAZON)"}, false, true), Index({"EAZON", "CIM"})}, "EAZON", 1},
      {"no indexes", {}, "EAZON", -2},
  };
  data::TComponent cursor("Table2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.chosen >= 0) {
      EXPECT_EQ(data::ChooseIndex(c.indexes, c.wanted, &cursor), c.chosen);
      continue;
    }
    try {
      data::ChooseIndex(c.indexes, c.wanted, &cursor);
      ADD_FAILURE() << "no failure";
    } catch (const data::EDatabaseError& e) {
      // The message starts with the cursor's name and quotes the wanted fields as the caller wrote
      // them.
      EXPECT_EQ(e.Message(), "Table2: No index for fields '" + c.wanted + "'");
    }
  }
}

}  // namespace
