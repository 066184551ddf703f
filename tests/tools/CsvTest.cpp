/*
 * Checks the path of text between CSV files and table rows, from the bottom up: records and their
 * quoting, conversion of a text to a typed value, then whole imports and exports on a SQLite
 * table. Null and empty text are kept apart throughout, as a bare empty field and a quoted one.
 * Faults are expected as exceptions whose message starts with a given text, and a failed import
 * must leave the table empty. The last test covers the escaping of text quoted in messages.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AdminFixture.h"
#include "StoredRows.h"
#include "admin/Csv.h"
#include "admin/Printable.h"
#include "admin/Schema.h"
#include "admin/TableCsv.h"
#include "admin/ValueText.h"

using Texts = std::vector<std::optional<std::string>>;

TEST(Csv, RecordsSurviveWritingAndReading) {
  // The second record is a lone null: it must come back as one null field, not be skipped as a
  // blank line. The last one ends in a null, so the reader must not drop a field after the final
  // comma.
  const Texts records[] = {
      {"a,b", "say \"hi\"", "x;y", "line1\r\nline2\nline3", "Őry Gábor", std::string(), std::nullopt, " pad "},
      {std::nullopt},
      {"plain", "\"", ",", std::nullopt},
  };
  std::stringstream io;
  for (const auto& r : records) admin::csv::writeRecord(io, r);

  admin::csv::Reader reader(io);
  std::vector<admin::csv::Field> fields;
  for (const auto& r : records) {
    // Both assertions stop the test at once, since a missing record or a shorter one would make
    // the indexing below run past the end of fields.
    ASSERT_TRUE(reader.next(fields));
    ASSERT_EQ(fields.size(), r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(fields[i].isNull(), !r[i].has_value()) << i;
      if (r[i]) {
        EXPECT_EQ(fields[i].text, *r[i]);
      }
    }
  }
  // The line break that ends the last record must not count as the start of another.
  EXPECT_FALSE(reader.next(fields));
}

TEST(Csv, MalformedQuotingNamesTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"a,b\nc,\"open\n", "line 2: a quoted field is not closed"},
      {"a\n\"x\"y,b\n", "line 2: unexpected character after a closing quote"},
      {"a\nb\nc\"d\n", "line 3: a quote inside a field"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    admin::csv::Reader reader(in);
    std::vector<admin::csv::Field> fields;
    try {
      // The faults sit behind good records, so the reader is drained until it throws.
      while (reader.next(fields)) {
      }
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // the message may go on after the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
}

TEST(ValueText, RefusesTextThatDoesNotFitTheField) {
  auto field = [](engine::FieldType t, int size = 0) {
    engine::FieldDef f;
    f.name = "F";
    f.type = t;
    f.size = size;
    return f;
  };
  using engine::FieldType;
  // Several entries lie just past a limit: 32768 is one above the largest Int16, and 2023 has no
  // 29 February. Őrsé has four characters for a size of 3.
  const std::pair<engine::FieldDef, const char*> bad[] = {
      {field(FieldType::Int16), "32768"},     {field(FieldType::UInt16), "-1"},
      {field(FieldType::Int32), "1-2"},       {field(FieldType::Int32), ""},
      {field(FieldType::Date), "2023-02-29"}, {field(FieldType::Time), "24:00:00"},
      {field(FieldType::Float), "1,5"},       {field(FieldType::Logical), "maybe"},
      {field(FieldType::VarChar, 3), "Őrsé"}, {field(FieldType::Binary), "0g"},
  };
  for (const auto& [f, text] : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(admin::textToValue(f, text), std::runtime_error);
  }
  EXPECT_EQ(admin::textToValue(field(FieldType::Int16), "+32767"), engine::Value::integer(32767));
  // Őrs is 3 characters but 4 bytes in UTF-8, so its acceptance shows that size counts characters.
  EXPECT_EQ(admin::textToValue(field(FieldType::VarChar, 3), "Őrs"), engine::Value::text("Őrs"));
}

class CsvTable : public ::testing::Test {
 protected:
  void SetUp() override {
    admin::applySchema(db.connection(), admin::parseSchema("table NOTES\n"
                                                           "  ID integer not null\n"
                                                           "  NAME varchar(40)\n"
                                                           "  NOTE memo\n"
                                                           "  BORN date\n"
                                                           "  LEN smallint\n"
                                                           "  OK logical\n"
                                                           "  AMOUNT float\n"
                                                           "  primary key ID\n"));
  }
  // Reads from the database file by its path instead of through the engine's table. A missing
  // result becomes an empty string, so tests that must tell null from empty text ask SQL for
  // quote() or typeof().
  std::string q(const std::string& sql) {
    return testsupport::StoredRows::OfSqliteFile(db.dbPath()).Scalar(sql).value_or("");
  }
  admintest::AdminFixture db;
};

TEST_F(CsvTable, ImportThenExportGivesTheSameFile) {
  // The comparison at the end is byte for byte, so this text has to be in the exporter's own form:
  // CRLF line ends, quotes just where they are needed, fields in table order and records in ID
  // order.
  const std::string file =
      "ID,NAME,NOTE,BORN,LEN,OK,AMOUNT\r\n"
      "1,Őry Gábor,\"He said \"\"hi\"\"; then left\",1975-03-14,45,true,12.5\r\n"
      "2,\"Szőke, Éva\",\"first line\r\nsecond line\",,,false,-0.25\r\n"
      "3,\"x'); DROP TABLE NOTES; --\",\"\",2000-02-29,-32768,,\r\n";
  std::istringstream in(file);
  auto table = db.open("NOTES");
  EXPECT_EQ(admin::importCsv(db.connection(), *table, in), 3);

  EXPECT_EQ(q("SELECT NOTE FROM NOTES WHERE ID = 1"), "He said \"hi\"; then left");
  EXPECT_EQ(q("SELECT NAME FROM NOTES WHERE ID = 3"), "x'); DROP TABLE NOTES; --");
  // SQL's quote() gives two quote marks for the empty NOTE and the word NULL for the empty OK
  // field, which joined make ''NULL.
  EXPECT_EQ(q("SELECT quote(NOTE) || quote(OK) FROM NOTES WHERE ID = 3"), "''NULL");
  EXPECT_EQ(q("SELECT typeof(BORN) FROM NOTES WHERE ID = 2"), "null");

  std::ostringstream out;
  EXPECT_EQ(admin::exportCsv(*table, out), 3);
  EXPECT_EQ(out.str(), file);
}

TEST_F(CsvTable, AFaultyRecordImportsNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"ID,NAME\n1,a\n2,b\nx,c\n", "line 4: 'x' is not a valid integer value for field 'ID'"},
      {"ID,NAME\n1,a\n1,b\n", "line 3: "},  // key violation from the engine
      {"ID,NAME\n1,a,extra\n", "line 2: 3 fields where the header has 2"},
      {"ID,NOPE\n1,a\n", "Table NOTES has no field 'NOPE'"},
      {"ID,NAME,id\n", "Field 'ID' is named twice"},
  };
  // One open table serves all the cases, so a failed import must also leave it usable for the
  // next.
  auto table = db.open("NOTES");
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    try {
      admin::importCsv(db.connection(), *table, in);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
    // In the first case two good records come before the bad one, so a count of 0 shows that they
    // were taken back too.
    EXPECT_EQ(q("SELECT count(*) FROM NOTES"), "0");
  }
}

// A file's bytes quoted in a message: controls and bytes that are not UTF-8
// come out escaped, letters of every script as they are.
TEST(Printable, EscapesWhatATerminalWouldActOn) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Őry Gábor", "Őry Gábor"},
      {"a\x1b]0;title\x07"
       "b",
       "a\\x1b]0;title\\x07b"},
      {"line\r\nnext\ttab", "line\\x0d\\x0anext\\x09tab"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},                 // the C1 control CSI as UTF-8
      {"latin1 \xe1", "latin1 \\xe1"},  // not UTF-8
      {"cut \xc5", "cut \\xc5"},        // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"overlong3 \xe0\x9f\xbf", "overlong3 \\xe0\\x9f\\xbf"},
      {"overlong4 \xf0\x8f\xbf\xbf", "overlong4 \\xf0\\x8f\\xbf\\xbf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},  // U+D800 encoded
      {"last \xed\x9f\xbf", "last \xed\x9f\xbf"},               // U+D7FF, just below them
      {"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"},   // beyond U+10FFFF
      {"top \xf4\x8f\xbf\xbf", "top \xf4\x8f\xbf\xbf"},         // U+10FFFF itself
      {"lead \xf5\x80\x80\x80", "lead \\xf5\\x80\\x80\\x80"},   // no code point starts so
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                         // U+00A0 is no control
      {"photo\xe2\x80\xaegpj.exe", "photo\\u202egpj.exe"},      // the right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8f \xd8\x9c", "\\u2066x\\u2069 \\u200f \\u061c"},
      {"\xe2\x80\x94 dash \xe2\x80\xaf", "\xe2\x80\x94 dash \xe2\x80\xaf"},  // U+2014, U+202F: no controls
  };
  for (const auto& c : cases) EXPECT_EQ(admin::printableText(c.in), c.out) << c.in;
}
