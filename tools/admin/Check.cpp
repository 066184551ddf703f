// Checks of a database against its schema and the attendance table's keys.
#include <set>
#include <stdexcept>

#include "admin/Check.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "admin/Text.h"
#include "engine/ascii.h"

namespace admin {

namespace {

// Rows asked of each scan() call; forEachRow also takes a batch shorter than this as the end of
// the table.
constexpr int kRowsPerRead = 500;

// Calls `visit` for every row of the table in its current order.
void forEachRow(engine::Table& table, const std::function<void(const engine::Row&)>& visit) {
  engine::Error err;
  engine::Row row;
  // scan() carries on from a row it is given, so the first row is fetched and visited by itself,
  // and the last row of each full batch becomes the next starting point. With 750 rows that is 1,
  // then 500, then a short batch of 249 that ends the loop.
  engine::Status status = table.first(row, err);
  if (status == engine::Status::NoRecord) return;
  check(status, err);
  visit(row);
  std::vector<engine::Row> batch;
  for (;;) {
    status = table.scan(row, true, kRowsPerRead, batch, err);
    // The end can show up here when the rows run out exactly at a batch boundary, as with 501
    // rows: 1, a full 500, then nothing left to read.
    if (status == engine::Status::NoRecord) return;
    check(status, err);
    for (const auto& r : batch) visit(r);
    if (static_cast<int>(batch.size()) < kRowsPerRead) return;
    row = batch.back();
  }
}

// Attendance keys are compared as these strings, so an integer 7 in one table matches a text "7"
// in another.
std::string valueText(const engine::Value& v) {
  if (v.isNull()) return "NULL";
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isText()) return v.asText();
  return "?";
}

// The "not null" is part of the compared text, so a field that differs only in being required is
// reported as a type difference.
std::string typeText(const engine::FieldDef& f) { return fieldTypeText(f) + (f.required ? " not null" : ""); }

// Order counts: (A, B) and (B, A) are different keys.
bool sameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!engine::text::equalsNoCase(a[i], b[i])) return false;
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Fields are looked up in both directions, so missing and extra ones are both found; the primary
// key and the indexes are checked only for what the schema asks.
void compareTable(const engine::TableDefinition& wanted, engine::Table& table, const Schema& schema,
                  std::vector<std::string>& out) {
  const std::string& t = wanted.name;
  for (const auto& f : wanted.fields) {
    const int at = findField(table.fields(), f.name);
    if (at < 0) {
      out.push_back("field " + t + "." + f.name + " is missing");
      continue;
    }
    const std::string have = typeText(table.fields()[static_cast<std::size_t>(at)]);
    if (have != typeText(f))
      out.push_back("field " + t + "." + f.name + " is " + have + ", the schema says " + typeText(f));
  }
  for (const auto& f : table.fields())
    if (findField(wanted.fields, f.name) < 0) out.push_back("field " + t + "." + f.name + " is not in the schema");

  const engine::IndexDef* primary = nullptr;
  for (const auto& ix : table.indexes())
    if (ix.primary) primary = &ix;
  // A schema table that declares no primary key is passed over here, whatever key the database
  // has.
  if (!wanted.primaryKey.empty() && (!primary || !sameNames(primary->fields, wanted.primaryKey)))
    out.push_back("table " + t + " has " +
                  (primary ? "the primary key (" + joined(primary->fields) + ")" : "no primary key") +
                  ", the schema says (" + joined(wanted.primaryKey) + ")");

  // An index matches by its fields, in order, and its flags; its name appears only in the message.
  // Primary indexes are left out, so a primary key cannot stand in for a wanted index on the same
  // fields.
  for (const auto& want : schema.indexes) {
    if (!engine::text::equalsNoCase(want.table, t)) continue;
    bool found = false;
    for (const auto& ix : table.indexes())
      found =
          found || (!ix.primary && sameNames(ix.fields, want.fields) && ix.caseInsensitive == want.caseInsensitive &&
                    ix.unique == want.unique && ix.descending == want.descending);
    if (!found) out.push_back("index " + want.name + " on " + t + " (" + joined(want.fields) + ") is missing");
  }
}

}  // namespace

// Walks the schema's tables, so a table that only the database has is not reported here.
std::vector<std::string> schemaFindings(engine::Connection& connection, const Schema& schema, const TableOpener& open) {
  std::vector<std::string> names;
  engine::Error err;
  check(connection.tableNames(names, err), err);
  std::vector<std::string> out;
  for (const auto& wanted : schema.tables) {
    bool present = false;
    for (const auto& n : names) present = present || engine::text::equalsNoCase(n, wanted.name);
    if (!present) {
      out.push_back("table " + wanted.name + " is missing");
      continue;
    }
    // The opened table is a temporary that lives until the comparison returns, so this loop holds
    // one table open at a time.
    compareTable(wanted, *open(wanted.name), schema, out);
  }
  return out;
}

// Builds the two sets of existing keys first, then walks THALLGAT once and looks each row up in
// both. A missing key field throws, which checkDatabase turns into a finding.
AttendanceCheck danglingAttendance(const TableOpener& open) {
  // The keys of one table's field, as text.
  auto keysOf = [&](const std::string& tableName, const std::string& fieldName) {
    auto table = open(tableName);
    const int at = findField(table->fields(), fieldName);
    if (at < 0) throw std::runtime_error("Table " + tableName + " has no field " + fieldName + ".");
    std::set<std::string> keys;
    forEachRow(*table, [&](const engine::Row& r) { keys.insert(valueText(r.values[static_cast<std::size_t>(at)])); });
    return keys;
  };
  const std::set<std::string> participants = keysOf("TRESZTVEVO", "RAZON");
  const std::set<std::string> presentations = keysOf("TELOADAS", "EAZON");

  auto attendance = open("THALLGAT");
  const int person = findField(attendance->fields(), "RAZON");
  const int talk = findField(attendance->fields(), "EAZON");
  if (person < 0 || talk < 0) throw std::runtime_error("Table THALLGAT lacks the field RAZON or EAZON.");
  AttendanceCheck result;
  forEachRow(*attendance, [&](const engine::Row& r) {
    ++result.rows;
    const std::string p = valueText(r.values[static_cast<std::size_t>(person)]);
    const std::string e = valueText(r.values[static_cast<std::size_t>(talk)]);
    // A row gets one line even when both keys are missing: RAZON 12 and EAZON 7 give "no
    // participant 12, no presentation 7".
    std::string why;
    if (!participants.count(p)) why = "no participant " + p;
    if (!presentations.count(e)) why += (why.empty() ? "" : ", ") + std::string("no presentation ") + e;
    if (!why.empty()) result.dangling.push_back("THALLGAT row RAZON=" + p + ", EAZON=" + e + ": " + why);
  });
  return result;
}

std::string fieldTypeText(const engine::FieldDef& f) {
  std::string text = engine::fieldTypeName(f.type);
  if (f.type == engine::FieldType::Decimal)
    text += "(" + std::to_string(f.precision) + "," + std::to_string(f.scale) + ")";
  else if (f.size > 0) text += "(" + std::to_string(f.size) + ")";
  return text;
}

CheckReport checkDatabase(engine::Connection& connection, const std::string& sqliteFile, const TableOpener& open) {
  CheckReport report;
  const Schema schema = parseSchema(demoSchemaText());
  if (!sqliteFile.empty()) {
    report.findings = sqliteFileFindings(sqliteFile);
    for (auto& line : foreignSchemaObjects(sqliteFile, schema)) report.findings.push_back(std::move(line));
  }
  for (auto& line : schemaFindings(connection, schema, open)) report.findings.push_back(std::move(line));
  // The attendance member is assigned only after danglingAttendance returns, so an exception
  // leaves it empty while the findings gathered so far are kept.
  try {
    report.attendance = danglingAttendance(open);
    const auto& dangling = report.attendance->dangling;
    // Copied, not moved, because report.attendance keeps its own list of these rows.
    report.findings.insert(report.findings.end(), dangling.begin(), dangling.end());
  } catch (const std::runtime_error& e) {
    // A missing table or key field, already among the findings.
    report.findings.push_back(std::string("attendance keys not checked: ") + e.what());
  }
  return report;
}

}  // namespace admin
