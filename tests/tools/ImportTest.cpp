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

namespace {

class Import : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    create({"P",
            {field("RAZON", FieldType::Int32, 0, true), field("NEV", FieldType::VarChar, 30, true),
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

  struct Refused {
    const char* what;
    std::string csv;
    const char* expected;  // part of the message
  };
  // Each file is refused with the expected message and leaves the table empty.
  void expectRefused(const std::vector<Refused>& cases) {
    for (const Refused& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string message = refusal(c.csv);
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
      EXPECT_EQ(names(), std::vector<std::string>{});
    }
  }

  std::unique_ptr<engine::Table> table_;
};

// Bytes that are not UTF-8 (a file saved as Latin-1) and a NUL inside a
// field: one driver would store them as they are, the other would refuse or
// cut the text. Both refuse the file, naming the line, and import nothing.
TEST_P(Import, TextThatIsNotUtf8OrHoldsANulIsRefusedWithItsLine) {
  expectRefused({
      {"Latin-1 file",
       "RAZON,NEV\r\n500,Kov\xe1"
       "cs \xd5rs\r\n",
       "line 2: The text for field 'NEV' is not valid UTF-8 (byte 4)"},
      {"NUL inside a field", std::string("RAZON,NEV\r\n900,ab\0cd\r\n", 22),
       "line 2: The text for field 'NEV' contains a NUL character (byte 3)"},
      {"NUL inside a number",
       std::string("RAZON,NEV\r\n5\0"
                   "3,x\r\n",
                   18),
       "line 2: '5\\x003' is not a valid integer value for field 'RAZON'"},
      {"after good records, in a quoted memo", "RAZON,NEV,MEGJ\n1,Anna,\n2,Béla,\"two\nlines\"\n3,Cili,\"x\xff\"\n",
       "line 5: The text for field 'MEGJ' is not valid UTF-8 (byte 2)"},
  });
}

// A refusal the database itself makes (a key given twice, a required value
// missing) names the line of the record it refused, even when PostgreSQL
// gives its verdict only once the whole file has been sent; nothing stays.
TEST_P(Import, TheDatabasesRefusalNamesTheRecordsLine) {
  expectRefused({
      {"key given twice after a record over two lines",
       "RAZON,NEV,MEGJ\n1,Anna,\n2,Béla,\"two\nlines\"\n3,Cili,\n2,Again,\n", "line 6: Key violation."},
      {"required value missing", "RAZON,NEV\r\n1,Anna\r\n2,\r\n", "line 3: Field 'NEV' must have a value."},
  });
}

// Texts that the PostgreSQL bulk format must escape (tab, backslash, line
// breaks, a literal \N), an empty text beside a null one, and a value of
// every field type come back exactly as the file gave them.
TEST_P(Import, EveryTypeAndAwkwardTextsArriveAsWritten) {
  create({"ALL",
          {field("RAZON", FieldType::Int32, 0, true),
           field("C", FieldType::FixedChar, 3),
           field("NEV", FieldType::VarChar, 30),
           field("MEGJ", FieldType::Memo),
           field("N16", FieldType::Int16),
           field("U16", FieldType::UInt16),
           field("F", FieldType::Float),
           {"D", FieldType::Decimal, 0, 10, 2, false, false},
           field("NAP", FieldType::Date),
           field("IDO", FieldType::Time),
           field("T", FieldType::DateTime),
           field("L", FieldType::Logical),
           field("B", FieldType::Binary)},
          {"RAZON"}});
  auto table = open("ALL");
  const std::string csv =
      "RAZON,C,NEV,MEGJ,N16,U16,F,D,NAP,IDO,T,L,B\r\n"
      "1,ab,a\tb,back\\slash \\N and \\t,-32768,65535,0.1,12.25,2000-02-29,23:59:59,1975-03-14 08:30:00,"
      "true,00ff10\r\n"
      "2,,\"\",\"two\r\nlines\nand a \"\"quote\"\"\",,,,,,,,false,\r\n"
      "3,x y,Kovács Őrs,\"\r\",32767,0,-1.5e+300,-0.01,0001-01-01,00:00:00,9999-12-31 23:59:59,,0a\r\n";
  std::istringstream in(csv);
  ASSERT_EQ(admin::importCsv(db(), *table, in), 3);
  std::ostringstream out;
  admin::exportCsv(*table, out);
  EXPECT_EQ(out.str(), csv);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Import, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
