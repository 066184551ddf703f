/*
 * Feeds schema text to parseSchema and checks the tables and indexes it returns, or the exception
 * it throws. Tables and indexes come back as two separate lists, with an index naming its table
 * and fields by text. The demo's own schema goes through the same parser. Fault cases are small
 * texts with one error each, matched by the start of the message, which carries the line number.
 */
#include <gtest/gtest.h>

#include <string>

#include "admin/Demo.h"
#include "admin/Schema.h"

using engine::FieldType;

TEST(Schema, ParsesTablesFieldsKeysAndIndexes) {
  // The blank line does not end the table: the primary key after it still belongs to T1. The
  // second index writes t1, small and price in lower case to show that names are matched without
  // regard to case.
  admin::Schema s = admin::parseSchema(
      "# participants\n"
      "table T1\n"
      "  ID integer not null\n"
      "  NAME varchar(30)\n"
      "  CODE char(1)\n"
      "  PRICE decimal(8,2)\n"
      "  SMALL smallint\n"
      "\n"
      "  primary key ID, CODE\n"
      "index T1_NAME on T1 (NAME) case insensitive\n"
      "index T1_X on t1 (small, price) unique descending\n");
  ASSERT_EQ(s.tables.size(), 1u);
  const auto& t = s.tables[0];
  EXPECT_EQ(t.name, "T1");
  ASSERT_EQ(t.fields.size(), 5u);
  EXPECT_EQ(t.fields[0].type, FieldType::Int32);
  EXPECT_TRUE(t.fields[0].required);
  EXPECT_FALSE(t.fields[1].required);
  EXPECT_EQ(t.fields[1].type, FieldType::VarChar);
  EXPECT_EQ(t.fields[1].size, 30);
  EXPECT_EQ(t.fields[2].type, FieldType::FixedChar);
  EXPECT_EQ(t.fields[2].size, 1);
  EXPECT_EQ(t.fields[3].type, FieldType::Decimal);
  EXPECT_EQ(t.fields[3].precision, 8);
  EXPECT_EQ(t.fields[3].scale, 2);
  EXPECT_EQ(t.fields[4].type, FieldType::Int16);
  EXPECT_EQ(t.primaryKey, (std::vector<std::string>{"ID", "CODE"}));

  ASSERT_EQ(s.indexes.size(), 2u);
  EXPECT_EQ(s.indexes[0].table, "T1");
  EXPECT_EQ(s.indexes[0].fields, std::vector<std::string>{"NAME"});
  EXPECT_TRUE(s.indexes[0].caseInsensitive);
  EXPECT_FALSE(s.indexes[0].unique);
  // Field names stay as the index line spelled them, not as the table declared them, so code that
  // looks them up has to ignore case.
  EXPECT_EQ(s.indexes[1].fields, (std::vector<std::string>{"small", "price"}));
  EXPECT_TRUE(s.indexes[1].unique);
  EXPECT_TRUE(s.indexes[1].descending);
  EXPECT_FALSE(s.indexes[1].caseInsensitive);
}

TEST(Schema, DemoSchemaHasTheThreeTables) {
  admin::Schema s = admin::parseSchema(admin::demoSchemaText());
  ASSERT_EQ(s.tables.size(), 3u);
  EXPECT_EQ(s.tables[0].name, "TRESZTVEVO");
  // The order matters as much as the names, since it is the column order of the key.
  EXPECT_EQ(s.tables[2].primaryKey, (std::vector<std::string>{"RAZON", "EAZON"}));
}

TEST(Schema, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* expected;  // start of the message
  };
  const Case cases[] = {
      {"table A\n  X integer\n  Y blah\n", "line 3: unknown field type 'blah'"},
      {"  X integer\n", "line 1: field line outside a table"},
      {"table A\n  X varchar\n", "line 2: expected '('"},
      {"table A\n  X char(0)\n", "line 2: size of field 'X'"},
      {"table A\n  X integer\n  X date\n", "line 3: field X is defined twice"},
      {"table A\n  X integer\n  primary key Y\n", "line 3: table A has no field 'Y'"},
      {"table A\n\ntable B\n  X integer\n", "line 1: table A has no fields"},
      {"table A\n  X integer not\n", "line 2: expected 'null'"},
      {"table A\n  X integer\nindex I on A (X, X)\n", "line 3: field 'X' is listed twice"},
      {"table A\n  X integer\nindex I on A (X) case insensitive\n",
       "line 3: a case insensitive index needs a character field"},
      {"table A\n  X integer\nindex I on A (X) sideways\n", "line 3: expected 'unique'"},
      {"table A\n  X integer; drop\n", "line 2: unexpected character ';'"},
      {"view V\n", "line 1: expected 'table' or 'index'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      admin::parseSchema(c.text);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // A match at position 0 is required, so the message has to begin with its line number.
      EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
    }
  }
}
