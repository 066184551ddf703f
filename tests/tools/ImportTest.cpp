// CSV import into a real database of each driver: all or nothing, a refusal
// named by its line.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "admin/TableCsv.h"

using namespace enginetest;
using engine::FieldType;

namespace {

class Import : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    create({"P",
            {field("RAZON", FieldType::Int32, 0, true), field("NEV", FieldType::VarChar, 30),
             field("MEGJ", FieldType::Memo)},
            {"RAZON"}});
    table_ = open("P");
  }

  // The message of the refusal; fails the test when the import goes through.
  std::string refusal(const std::string& csv) {
    std::istringstream in(csv);
    try {
      admin::importCsv(db(), *table_, in);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    ADD_FAILURE() << "imported: " << csv;
    return {};
  }

  std::vector<std::string> names() { return directOrder("P", "NEV", "RAZON"); }

  std::unique_ptr<engine::Table> table_;
};

// Bytes that are not UTF-8 (a file saved as Latin-1) and a NUL inside a
// field: one driver would store them as they are, the other would refuse or
// cut the text. Both refuse the file, naming the line, and import nothing.
TEST_P(Import, TextThatIsNotUtf8OrHoldsANulIsRefusedWithItsLine) {
  struct Case {
    const char* what;
    std::string csv;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Latin-1 file", "RAZON,NEV\r\n500,Kov\xe1" "cs \xd5rs\r\n",
       "line 2: The text for field 'NEV' is not valid UTF-8 (byte 4)"},
      {"NUL inside a field", std::string("RAZON,NEV\r\n900,ab\0cd\r\n", 22),
       "line 2: The text for field 'NEV' contains a NUL character (byte 3)"},
      {"after good records, in a quoted memo", "RAZON,NEV,MEGJ\n1,Anna,\n2,Béla,\"two\nlines\"\n3,Cili,\"x\xff\"\n",
       "line 5: The text for field 'MEGJ' is not valid UTF-8 (byte 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(refusal(c.csv).find(c.expected), std::string::npos) << refusal(c.csv);
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Import, ::testing::ValuesIn(driversUnderTest()));

}  // namespace
