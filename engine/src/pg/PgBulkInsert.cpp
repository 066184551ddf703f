// Bulk insert into a PostgreSQL table with COPY FROM STDIN in its text
// format: records go out in large chunks without waiting for the server,
// which answers once, at the end. Each record is checked here before it is
// queued, so the server only refuses what needs the database to see (a key
// given twice, a missing required value).
#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/bulk_insert.h"
#include "pg/PgTable.h"

namespace engine::pg {
namespace {

// Chunks of about this size are handed to libpq.
constexpr std::size_t kChunkBytes = 256 * 1024;

// A value in COPY's text format: \N for null; backslash, tab and line
// breaks escaped so each record stays one line.
void appendCopyText(std::string& out, const Value& v) {
  if (v.isNull()) {
    out += "\\N";
    return;
  }
  for (char c : paramText(v)) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// "COPY name, line 7[, column ...]" -> 7; 0 when the context names no line.
std::int64_t copyLine(const std::string& context) {
  const std::string marker = ", line ";
  const auto copy = context.find("COPY ");
  if (copy == std::string::npos) return 0;
  const auto at = context.find(marker, copy);
  if (at == std::string::npos) return 0;
  std::int64_t line = 0;
  const char* begin = context.data() + at + marker.size();
  std::from_chars(begin, context.data() + context.size(), line);
  return line;
}

}  // namespace

class PgBulkInsert final : public BulkInsert {
 public:
  PgBulkInsert(PgTable& table, std::vector<int> fields) : table_(table), fields_(std::move(fields)) {}

  ~PgBulkInsert() override {
    if (open_) {
      Error ignored;
      table_.core()->copyEnd("the bulk insert was abandoned", ignored);
    }
  }

  Status start(Error& err) {
    const auto& d = table_.core()->dialect();
    std::string names;
    for (int field : fields_)
      names += (names.empty() ? "" : ", ") +
               d.quoteIdentifier(table_.catalog().fields[static_cast<std::size_t>(field)].name);
    if (table_.core()->copyIn("COPY " + table_.quotedName() + " (" + names + ") FROM STDIN", err) != Status::Ok) {
      table_.writeFailure(err);
      return Status::Failed;
    }
    open_ = true;
    return Status::Ok;
  }

  Status add(const std::vector<Value>& values, Error& err) override {
    if (!open_) return closed(err);
    if (!table_.checkValues(values, err)) return Status::Failed;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i) chunk_ += '\t';
      appendCopyText(chunk_, values[static_cast<std::size_t>(fields_[i])]);
    }
    chunk_ += '\n';
    return chunk_.size() >= kChunkBytes ? flush(err) : Status::Ok;
  }

  Status finish(Error& err) override {
    if (!open_) return closed(err);
    if (flush(err) != Status::Ok) return Status::Failed;
    open_ = false;
    if (table_.core()->copyEnd(nullptr, err) == Status::Ok) return Status::Ok;
    refused_ = copyLine(table_.core()->lastField(PG_DIAG_CONTEXT));
    table_.writeFailure(err);
    return Status::Failed;
  }

  std::int64_t refusedRecord() const override { return refused_; }

 private:
  Status flush(Error& err) {
    if (chunk_.empty()) return Status::Ok;
    Status st = table_.core()->copyData(chunk_, err);
    chunk_.clear();
    return st;
  }

  Status closed(Error& err) const {
    err.set(code::kBadArgument, "The bulk insert into table '" + table_.catalog().name + "' has ended.");
    return Status::Failed;
  }

  PgTable& table_;
  std::vector<int> fields_;
  std::string chunk_;
  bool open_ = false;
  std::int64_t refused_ = 0;
};

Status PgTable::startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
  if (!checkBulkFields(fields, err)) return Status::Failed;
  auto bulk = std::make_unique<PgBulkInsert>(*this, fields);
  if (bulk->start(err) != Status::Ok) return Status::Failed;
  out = std::move(bulk);
  return Status::Ok;
}

}  // namespace engine::pg
