/*
 * Builds the demo database anew for each test and looks at it from two sides. The shape test asks
 * the stored rows in SQL, checking counts and that references between the three tables resolve;
 * the catalog test opens the tables through the engine and checks the fields, indexes and required
 * values it reports. The last test runs the build a second time and expects a refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "AdminFixture.h"
#include "StoredRows.h"
#include "admin/Demo.h"

using engine::FieldType;

class Demo : public ::testing::Test {
 protected:
  void SetUp() override { admin::buildDemo(db.connection()); }
  // The answer is text, so exact counts are compared as strings and ranges go through std::stoi,
  // which throws on an empty answer.
  std::string q(const std::string& sql) {
    return testsupport::StoredRows::OfSqliteFile(db.dbPath()).Scalar(sql).value_or("");
  }
  admintest::AdminFixture db;
};

TEST_F(Demo, DataHasTheDescribedShape) {
  EXPECT_GE(std::stoi(q("SELECT count(*) FROM TRESZTVEVO")), 24);
  EXPECT_EQ(q("SELECT count(*) FROM TRESZTVEVO WHERE ELOADO = 'i'"), "1");
  EXPECT_EQ(q("SELECT count(*) FROM TRESZTVEVO WHERE ELOADO NOT IN ('I', 'H', 'i')"), "0");
  EXPECT_GE(std::stoi(q("SELECT count(*) FROM TRESZTVEVO WHERE ELOADO = 'I'")), 5);
  EXPECT_GE(std::stoi(q("SELECT count(*) FROM TRESZTVEVO WHERE ELOADO = 'H'")), 5);
  EXPECT_EQ(q("SELECT count(*) FROM TRESZTVEVO WHERE NEV = 'Őry Gábor'"), "1");
  // date() gives null for text that is no date, and IS NOT compares null like a value, so
  // malformed dates are counted along with those not written as YYYY-MM-DD.
  EXPECT_EQ(q("SELECT count(*) FROM TRESZTVEVO WHERE SZUL IS NOT NULL AND date(SZUL) IS NOT SZUL"), "0");

  int presentations = std::stoi(q("SELECT count(*) FROM TELOADAS"));
  EXPECT_GE(presentations, 12);
  EXPECT_LE(presentations, 18);
  EXPECT_EQ(q("SELECT count(*) FROM TELOADAS WHERE ELOADO IS NULL"), "1");
  EXPECT_EQ(q("SELECT count(*) FROM TELOADAS t JOIN TRESZTVEVO r ON r.RAZON = t.ELOADO WHERE r.ELOADO = 'H'"), "1");
  // The null test is needed because a null ELOADO matches no participant, and the one presentation
  // without a speaker would be counted as a broken reference.
  EXPECT_EQ(q("SELECT count(*) FROM TELOADAS t WHERE ELOADO IS NOT NULL AND "
              "NOT EXISTS (SELECT 1 FROM TRESZTVEVO r WHERE r.RAZON = t.ELOADO)"),
            "0");

  int attendance = std::stoi(q("SELECT count(*) FROM THALLGAT"));
  EXPECT_GE(attendance, 50);
  EXPECT_LE(attendance, 70);
  EXPECT_EQ(q("SELECT count(*) FROM THALLGAT h WHERE NOT EXISTS (SELECT 1 FROM TRESZTVEVO r WHERE r.RAZON = h.RAZON) "
              "OR NOT EXISTS (SELECT 1 FROM TELOADAS e WHERE e.EAZON = h.EAZON)"),
            "0");
}

TEST_F(Demo, CatalogServesTheCursors) {
  auto participants = db.open("TRESZTVEVO", false);
  const auto& f = participants->fields();
  // Stops the test before the indexing below could leave the vector; f refers into participants,
  // which has to stay open meanwhile.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].type, FieldType::Int32);
  EXPECT_TRUE(f[0].required);
  EXPECT_EQ(f[2].type, FieldType::Date);
  EXPECT_EQ(f[3].type, FieldType::FixedChar);
  EXPECT_EQ(f[3].size, 1);
  const auto& ix = participants->indexes();
  ASSERT_EQ(ix.size(), 2u);
  EXPECT_TRUE(ix[0].primary);
  EXPECT_EQ(ix[0].fields, std::vector<std::string>{"RAZON"});
  EXPECT_TRUE(ix[1].caseInsensitive);

  auto presentations = db.open("TELOADAS", false);
  EXPECT_EQ(presentations->fields()[2].type, FieldType::Int16);
  EXPECT_EQ(presentations->fields()[3].type, FieldType::Int32);
  EXPECT_EQ(presentations->indexes()[0].fields, std::vector<std::string>{"EAZON"});

  auto attendance = db.open("THALLGAT");
  EXPECT_EQ(attendance->indexes()[0].fields, (std::vector<std::string>{"RAZON", "EAZON"}));
  // A half-empty attendance row is refused as a missing required field.
  engine::Row written;
  engine::Error err;
  // The second value, EAZON, is null. The refusal comes back as a status with its code in err, not
  // as an exception.
  EXPECT_EQ(attendance->insert({engine::Value::integer(1), engine::Value()}, written, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRequiredMissing);
}

TEST_F(Demo, SecondBuildIsRefusedAndChangesNothing) {
  std::string before = q("SELECT count(*) FROM THALLGAT");
  EXPECT_THROW(admin::buildDemo(db.connection()), std::runtime_error);
  EXPECT_EQ(q("SELECT count(*) FROM THALLGAT"), before);
}
