// CSV export and import through an open engine table.
#include "admin/TableCsv.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/Csv.h"
#include "admin/EngineFailure.h"
#include "admin/Text.h"
#include "admin/ValueText.h"
#include "engine/administration.h"

namespace admin {
namespace {

// Field index of each column of the header record.
std::vector<std::size_t> columnFields(const engine::Table& table, const std::vector<csv::Field>& header) {
  // Keeps the header's order: entry i is the table field that CSV column i feeds. For a table with
  // fields Id, Name, Note and the header "name,ID", the result is {1, 0}, since findField ignores
  // case.
  std::vector<std::size_t> columns;
  for (const csv::Field& column : header) {
    int at = findField(table.fields(), column.text);
    if (at < 0) throw std::runtime_error("Table " + table.name() + " has no field '" + column.text + "'");
    const engine::FieldDef& field = table.fields()[static_cast<std::size_t>(at)];
    if (field.readOnly) throw std::runtime_error("Field '" + field.name + "' is read-only");
    // Compares field indexes, not header texts, so "id" and "ID" count as the same field. Without
    // this the later column would overwrite the earlier one in each record.
    for (std::size_t seen : columns)
      if (seen == static_cast<std::size_t>(at))
        throw std::runtime_error("Field '" + field.name + "' is named twice in the header");
    columns.push_back(static_cast<std::size_t>(at));
  }
  return columns;
}

// The line on which data record `number` (from 1) begins, read again from
// the start of the file; 0 when unknown or the input cannot go back.
int recordLine(std::istream& in, std::streampos begin, std::int64_t number) {
  if (number <= 0 || begin == std::streampos(-1)) return 0;
  // Reading to the end leaves the stream in a failed state, and seekg does nothing on a failed
  // stream, so the state is cleared first.
  in.clear();
  if (!in.seekg(begin)) return 0;
  csv::Reader reader(in);
  std::vector<csv::Field> record;
  // The header is record 0, so the loop reads number + 1 records: for data record 1 it reads the
  // header and then that record.
  for (std::int64_t i = 0; i <= number; ++i)
    if (!reader.next(record)) return 0;
  return reader.recordLine();
}

}  // namespace

std::int64_t exportCsv(engine::Table& table, std::ostream& out) {
  engine::Error err;
  // Only the first index is looked at: if it is the primary one its position 0 is the order,
  // otherwise -1 asks for row order.
  bool byPrimaryKey = !table.indexes().empty() && table.indexes().front().primary;
  check(table.setOrder(byPrimaryKey ? 0 : -1, err), err);

  const auto& fields = table.fields();
  std::vector<std::optional<std::string>> texts;
  texts.reserve(fields.size());
  // The header holds the field names in table order, the same order in which the loop below writes
  // the values.
  for (const auto& f : fields) texts.emplace_back(f.name);
  csv::writeRecord(out, texts);

  std::int64_t written = 0;
  engine::Row row;
  engine::Status status = table.first(row, err);
  while (status == engine::Status::Ok) {
    texts.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) texts.push_back(valueToText(fields[i], row.values[i]));
    csv::writeRecord(out, texts);
    ++written;
    // next() takes the current row as its starting point and fills another one, so the two must be
    // separate objects until the move.
    engine::Row following;
    status = table.next(row, following, err);
    row = std::move(following);
  }
  // NoRecord is the normal end, also for an empty table, which gives a file with just the header.
  // Other statuses are reported as failures.
  if (status != engine::Status::NoRecord) check(status, err);
  // A failed stream stays failed, so one test after the loop covers the writes before it.
  if (!out) throw std::runtime_error("Writing the CSV output failed");
  return written;
}

std::int64_t countCsvRecords(std::istream& in) {
  csv::Reader reader(in);
  std::vector<csv::Field> record;
  std::int64_t records = 0;
  while (reader.next(record)) ++records;
  // Takes off the header; an empty input gives 0, not -1.
  return records > 0 ? records - 1 : 0;
}

std::int64_t importCsv(engine::Connection& connection, engine::Table& table, std::istream& in,
                       const ImportProgress& progress) {
  // Must be taken before the reader consumes anything, because recordLine() goes back to this
  // place and counts the header from there.
  const std::streampos begin = in.tellg();
  csv::Reader reader(in);
  std::vector<csv::Field> record;
  if (!reader.next(record)) throw std::runtime_error("The CSV file is empty: it needs a header of field names");
  std::vector<std::size_t> columns = columnFields(table, record);
  const std::vector<int> fields(columns.begin(), columns.end());

  std::int64_t inserted = 0;
  inTransaction(connection, [&] {
    std::unique_ptr<engine::BulkInsert> bulk;
    engine::Error err;
    engine::Administration* administration = nullptr;
    check(engine::administrationOf(connection, administration, err), err);
    check(administration->startBulkInsert(table, fields, bulk, err), err);
    // One row buffer serves the whole import. Only the positions in columns are overwritten for
    // each record; fields the header leaves out keep an empty Value throughout.
    std::vector<engine::Value> values(table.fields().size());
    while (reader.next(record)) {
      try {
        if (record.size() != columns.size())
          throw std::runtime_error(std::to_string(record.size()) + " fields where the header has " +
                                   std::to_string(columns.size()));
        for (std::size_t i = 0; i < columns.size(); ++i) {
          const engine::FieldDef& field = table.fields()[columns[i]];
          // A null CSV field is not the same as an empty one: null skips the conversion, while
          // empty text goes through textToValue, which refuses it for a number or a date.
          values[columns[i]] = record[i].isNull() ? engine::Value() : textToValue(field, record[i].text);
        }
        check(bulk->add(values, err), err);
      } catch (const std::runtime_error& e) {
        throw std::runtime_error("line " + std::to_string(reader.recordLine()) + ": " + e.what());
      }
      // The increment comes first in the condition, so records are counted even when no progress
      // callback was given.
      if (++inserted % kProgressEvery == 0 && progress) progress(inserted);
    }
    // A refusal reported here can concern a much earlier record, while the reader already stands
    // at the end. The line is therefore looked up from the record number in refusedRecord().
    if (bulk->finish(err) != engine::Status::Ok) {
      const EngineFailure failure(err);
      const int line = recordLine(in, begin, bulk->refusedRecord());
      throw std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + failure.what() : failure.what());
    }
  });
  // Reports the final count after the transaction: 2500 records give calls with 1000, 2000 and
  // 2500.
  if (progress) progress(inserted);
  return inserted;
}

}  // namespace admin
