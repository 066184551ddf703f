/*
 * Checks how the data layer's exceptions and its Format function build their texts, by comparing
 * whole messages with literals. The last exception test also throws through data::raise to see
 * what it records about the place of the failure.
 */
#include <gtest/gtest.h>

#include "data/base/Component.h"
#include "data/base/Errors.h"
#include "engine/api.h"

namespace {

using data::EDatabaseError;
using data::EDBEngineError;

TEST(Errors, ComponentNameStandsInFrontWhenNamed) {
  data::TComponent named("Table1"), unnamed;
  EXPECT_EQ(EDatabaseError(&named, "Dataset not in edit or insert mode").Message(),
            "Table1: Dataset not in edit or insert mode");
  EXPECT_EQ(EDatabaseError(&unnamed, "Field 'NEV' must have a value").Message(), "Field 'NEV' must have a value");
  EXPECT_EQ(EDatabaseError(nullptr, "x").Message(), "x");
}

// A repeated text keeps only its first place, so three texts give two lines in the first case.
// Without any non-empty text the code stands in, padded to four hex digits: 0x2A gives $002A,
// while 0xABCDE keeps all five.
TEST(Errors, EngineMessageIsItsTextsOncePerLine) {
  struct Case {
    std::uint32_t code;
    std::vector<std::string> texts;
    std::string message;
  } cases[] = {
      {0x2907, {"Key violation.", "Table: TRESZTVEVO", "Key violation."}, "Key violation.\nTable: TRESZTVEVO"},
      {0x2904, {}, "Engine error $2904"},
      {0x2A, {"", ""}, "Engine error $002A"},
      {0xABCDE, {}, "Engine error $ABCDE"},
  };
  for (const Case& c : cases) {
    engine::Error err;
    err.code = c.code;
    err.texts = c.texts;
    const EDBEngineError e(err);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_STREQ(e.ClassName(), "EDBEngineError");
  }
}

TEST(Errors, RaiseRecordsModuleAndOffset) {
  try {
    data::raise(EDatabaseError("boom"));
    FAIL() << "raise returned";
  } catch (const data::Exception& e) {
    // The expected module is the test program itself, so this name must follow the name of the
    // test binary.
    EXPECT_EQ(e.ModuleName(), "events_data_tests");
    EXPECT_NE(e.ModuleOffset(), 0u);
    EXPECT_STREQ(e.ClassName(), "EDatabaseError");
  }
}

TEST(Errors, FormatPrintsLikePrintf) {
  EXPECT_EQ(data::Format("%s: %d $%.4X", "a", 7, 0x2108u), "a: 7 $2108");
  EXPECT_EQ(data::Format("%s", ""), "");
}

}  // namespace
