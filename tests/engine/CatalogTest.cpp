// Fields and indexes as the driver reports them.
#include "EngineFixture.h"

using namespace enginetest;

namespace {

// Runs each test once per driver. A test makes its tables through the engine (create, index) or in
// the database's own SQL (directExec), opens them and compares the reported fields, indexes and
// blank values with one expectation that holds for both drivers, so a difference between the
// databases shows up as a failure.
class Catalog : public EngineFixture {};

// The table is made with raw SQL so that declarations the engine would not write itself are read
// too, such as odd spacing inside a type name, defaults and a generated column.
TEST_P(Catalog, DeclaredTypesMapToFieldTypesAndSizes) {
  // The same columns in each database's own words; W is the unsigned 16-bit type.
  directExec(postgres() ? "CREATE TABLE \"TYPES\" (\"FC\" CHAR(1) NOT NULL, \"VC\" VARCHAR(40), \"TX\" VARCHAR(12), "
                          "\"SI\" SMALLINT, \"I\" INTEGER, \"W\" events_uint16, \"F\" DOUBLE PRECISION, "
                          "\"D\" NUMERIC(8,2), \"DT\" DATE, \"TM\" TIME, \"TS\" TIMESTAMP, \"B\" BOOLEAN DEFAULT true, "
                          "\"M\" TEXT, \"TXT\" TEXT DEFAULT 'it''s', \"BL\" BYTEA, "
                          "\"G\" INTEGER GENERATED ALWAYS AS (\"I\" + 1) STORED)"
                        : "CREATE TABLE TYPES (FC CHAR(1) NOT NULL, VC VARCHAR(40), TX TEXT(12), SI SMALLINT, "
                          "I INTEGER, W WORD, F DOUBLE \t PRECISION, D NUMERIC(8,2), DT DATE, TM TIME, TS TIMESTAMP, "
                          "B BOOLEAN DEFAULT 1, M MEMO, TXT TEXT DEFAULT 'it''s', BL BLOB, "
                          "G INTEGER GENERATED ALWAYS AS (I + 1))");
  // Opened in lower case although it was created as TYPES: table names are found without regard to
  // case.
  auto t = open("types");
  ASSERT_TRUE(t);
  struct Expect {
    const char* name;
    FieldType type;
    int size;
  };
  // Listed in column order, since the loop compares by position. Only the character types carry a
  // size; the rest report 0. A length decides between two kinds of text: TEXT(12) in SQLite is a
  // VarChar of 12, while TEXT without one is a Memo.
  const std::vector<Expect> want = {
      {"FC", FieldType::FixedChar, 1}, {"VC", FieldType::VarChar, 40}, {"TX", FieldType::VarChar, 12},
      {"SI", FieldType::Int16, 0},     {"I", FieldType::Int32, 0},     {"W", FieldType::UInt16, 0},
      {"F", FieldType::Float, 0},      {"D", FieldType::Decimal, 0},   {"DT", FieldType::Date, 0},
      {"TM", FieldType::Time, 0},      {"TS", FieldType::DateTime, 0}, {"B", FieldType::Logical, 0},
      {"M", FieldType::Memo, 0},       {"TXT", FieldType::Memo, 0},    {"BL", FieldType::Binary, 0},
      {"G", FieldType::Int32, 0}};
  // Has to stop the test on a mismatch, because the loop and the fixed positions below index into
  // fields().
  ASSERT_EQ(t->fields().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(t->fields()[i].name, want[i].name);
    EXPECT_EQ(t->fields()[i].type, want[i].type) << engine::fieldTypeName(t->fields()[i].type);
    EXPECT_EQ(t->fields()[i].size, want[i].size);
  }
  // Position 7 is D, declared NUMERIC(8,2): its digits are reported as precision and scale, while
  // its size stays 0.
  EXPECT_EQ(t->fields()[7].precision, 8);
  EXPECT_EQ(t->fields()[7].scale, 2);
  EXPECT_TRUE(t->fields()[0].required);
  EXPECT_FALSE(t->fields()[1].required);
  EXPECT_TRUE(t->fields().back().readOnly);
  EXPECT_FALSE(t->fields()[4].readOnly);

  // Blank values carry the column defaults, parsed from the SQL text. B at 11 gives integer 1
  // whether the default was written true or 1, TXT at 13 has its doubled quote undone, and FC at
  // 0, required but without a default, stays null.
  auto blank = t->blankValues();
  EXPECT_EQ(blank[11], engine::Value::integer(1));
  EXPECT_EQ(blank[13], engine::Value::text("it's"));
  EXPECT_TRUE(blank[0].isNull());
}

// One field of each type goes through createTable and back; what is read from the database's
// catalog must equal the definition, so no type may collapse into a neighbour that is stored
// alike.
TEST_P(Catalog, CreatedTableReadsBackAsDefined) {
  engine::FieldDef dec = field("AR", FieldType::Decimal);
  dec.precision = 10;
  dec.scale = 2;
  const std::vector<engine::FieldDef> defs = {field("RAZON", FieldType::Int32, 0, true),
                                              field("NEV", FieldType::VarChar, 40),
                                              field("ELOADO", FieldType::FixedChar, 1),
                                              field("HOSSZ", FieldType::Int16),
                                              field("SZAM", FieldType::UInt16),
                                              field("SZUL", FieldType::Date),
                                              field("IDO", FieldType::Time),
                                              field("MIKOR", FieldType::DateTime),
                                              field("AKTIV", FieldType::Logical),
                                              field("JEGYZET", FieldType::Memo),
                                              field("KEP", FieldType::Binary),
                                              field("SULY", FieldType::Float),
                                              dec};
  // The third member names the primary key fields, here RAZON alone.
  create({"TRESZTVEVO", defs, {"RAZON"}});
  auto t = open("TRESZTVEVO");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->fields().size(), defs.size());
  for (std::size_t i = 0; i < defs.size(); ++i) {
    SCOPED_TRACE(defs[i].name);
    EXPECT_EQ(t->fields()[i].type, defs[i].type);
    EXPECT_EQ(t->fields()[i].size, defs[i].size);
    EXPECT_EQ(t->fields()[i].required, defs[i].required);
  }
  EXPECT_EQ(t->fields().back().precision, 10);
  ASSERT_FALSE(t->indexes().empty());
  EXPECT_TRUE(t->indexes()[0].primary);
  EXPECT_EQ(t->indexes()[0].fields, std::vector<std::string>{"RAZON"});
}

TEST_P(Catalog, IndexesListPrimaryKeyFirstThenCreationOrderWithFlags) {
  create({"THALLGAT",
          {field("RAZON", FieldType::Int32, 0, true), field("EAZON", FieldType::Int32, 0, true),
           field("NEV", FieldType::VarChar, 30)},
          {"RAZON", "EAZON"}});
  index({"IX_EAZON", "THALLGAT", {"EAZON"}});
  // The field is given as nev and reads back as NEV. Ignoring case makes this an expression index
  // inside the database, yet it is still reported under its field name, with both expression and
  // caseInsensitive set.
  index({"IX_NEV_CI", "THALLGAT", {"nev"}, false, false, true});
  index({"IX_DESC", "THALLGAT", {"EAZON", "RAZON"}, true, true});
  // Made with raw SQL because the engine's own definition lists fields, not expressions. The inner
  // parentheses are part of the reported text.
  directExec("CREATE INDEX \"IX_EXPR\" ON \"THALLGAT\" ((\"RAZON\" + \"EAZON\"))");
  auto t = open("THALLGAT");
  ASSERT_TRUE(t);
  const auto& ix = t->indexes();
  ASSERT_EQ(ix.size(), 5u);
  struct Expect {
    std::vector<std::string> fields;
    bool primary, unique, descending, expression, caseInsensitive;
  };
  const std::vector<Expect> want = {{{"RAZON", "EAZON"}, true, true, false, false, false},
                                    {{"EAZON"}, false, false, false, false, false},
                                    {{"NEV"}, false, false, false, true, true},
                                    {{"EAZON", "RAZON"}, false, true, true, false, false},
                                    {{"(\"RAZON\" + \"EAZON\")"}, false, false, false, true, false}};
  // The primary key is called PRIMARY on both drivers, whatever name the database gave it, and the
  // others follow in the order they were created above.
  const std::vector<std::string> names = {"PRIMARY", "IX_EAZON", "IX_NEV_CI", "IX_DESC", "IX_EXPR"};
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(ix[i].name, names[i]);
    EXPECT_EQ(ix[i].fields, want[i].fields);
    EXPECT_EQ(ix[i].primary, want[i].primary);
    EXPECT_EQ(ix[i].unique, want[i].unique);
    EXPECT_EQ(ix[i].descending, want[i].descending);
    EXPECT_EQ(ix[i].expression, want[i].expression);
    EXPECT_EQ(ix[i].caseInsensitive, want[i].caseInsensitive);
  }
  engine::Error err;
  // Position 4 is IX_EXPR: an index over a free expression is listed but refused as a sort order.
  EXPECT_EQ(t->setOrder(4, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kBadArgument);
}

TEST_P(Catalog, TableNamesHideInternalTablesAndUnknownTableIsNamed) {
  create({"TELOADAS", {field("EAZON", FieldType::Int32)}, {}});
  engine::Error err;
  // Setting a password comes before the listing so that the engine has something of its own stored
  // in the database; the list must still show only the user's table.
  ASSERT_EQ(db().administration()->setTablePassword("TELOADAS", "titok", err), engine::Status::Ok) << describe(err);
  std::vector<std::string> names;
  ASSERT_EQ(db().tableNames(names, err), engine::Status::Ok);
  EXPECT_EQ(names, std::vector<std::string>{"TELOADAS"});

  std::unique_ptr<engine::Table> t;
  EXPECT_EQ(db().openTable("NINCS", true, {}, t, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kTableNotFound);
  // The message has to name both the table and the database, so that a user can tell a wrong name
  // from a wrong database.
  EXPECT_NE(err.texts[0].find("'NINCS'"), std::string::npos) << err.texts[0];
  EXPECT_NE(err.texts[0].find(databaseFile()), std::string::npos) << err.texts[0];
  // An internal table is not merely left out of the list: asking for it by name fails as well.
  EXPECT_EQ(db().openTable("_events_passwords", false, {}, t, err), engine::Status::Failed);
  EXPECT_EQ(db().administration()->createTable({"bad name", {field("A", FieldType::Int32)}, {}}, err),
            engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kBadArgument);
}

// A default as long as a large value is read without running out of stack
// (a regular expression recursed once per character of it).
TEST_P(Catalog, AVeryLongDefaultIsRead) {
  // A million characters, long enough that one stack frame per character would exhaust a usual
  // stack.
  const std::string text(1000000, 'x');
  // 1 written with 300,000 zeros and an exponent that takes them back.
  const std::string one = "1" + std::string(300000, '0') + "e-300000";
  directExec(postgres()
                 ? "CREATE TABLE \"LONGDEF\" (\"ID\" INTEGER, \"T\" TEXT DEFAULT '" + text + "')"
                 : "CREATE TABLE LONGDEF (ID INTEGER, T TEXT DEFAULT '" + text + "', F DOUBLE DEFAULT " + one + ")");
  auto t = open("LONGDEF");
  ASSERT_TRUE(t);
  const auto blank = t->blankValues();
  // Compared inside EXPECT_TRUE, so a failure does not print two texts of a million characters.
  EXPECT_TRUE(blank.at(1) == Value::text(text));
  // Only the SQLite table has the column F, so position 2 does not exist on PostgreSQL.
  if (!postgres()) {
    EXPECT_EQ(show(blank.at(2)), show(Value::real(1.0)));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Catalog, ::testing::ValuesIn(testsupport::driversUnderTest()));

// A server without ICU folds only ASCII under a "C" collation: the schema is
// refused there rather than built with searches that stop ignoring case.
class PgWithoutIcu : public EngineFixture {};

// Takes the folding function and the ICU collation away from the test's own database, then expects
// createTable to fail with the reason and to leave nothing behind.
TEST_P(PgWithoutIcu, TheSchemaIsRefusedWithTheReason) {
  const PgServer server = PgServer::fromEnvironment();
  // Connects as postgres because an ordinary role may not drop a collation from pg_catalog.
  // Collations belong to one database, so others on the server keep theirs.
  PGconn* admin = pgtest::pgConnect(
      {{"host", server.adminSocket}, {"port", server.port}, {"user", "postgres"}, {"dbname", databaseFile()}});
  std::string error;
  ASSERT_TRUE(pgtest::pgExec(admin, "DROP FUNCTION events_fold(text); DROP COLLATION pg_catalog.\"und-x-icu\"", error))
      << error;
  PQfinish(admin);
  // A connection opened after the drop starts with no knowledge of the database as it was before.
  auto fresh = connectAgain();
  engine::Error err;
  EXPECT_EQ(fresh->administration()->createTable({"PEOPLE", {field("ID", FieldType::Int32, 0, true)}, {"ID"}}, err),
            Status::Failed);
  EXPECT_NE(describe(err).find("no ICU"), std::string::npos) << describe(err);
  std::vector<std::string> names;
  // The refusal must leave no half-made table, so the list is empty.
  ASSERT_EQ(fresh->tableNames(names, err), Status::Ok) << describe(err);
  EXPECT_TRUE(names.empty());
}

// Only PostgreSQL, since the test removes server objects through libpq.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, PgWithoutIcu, ::testing::Values("postgresql"));

}  // namespace
