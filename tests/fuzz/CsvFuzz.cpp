// The CSV reader of the import command: any bytes are read or refused with a
// line-numbered message, and records read and written back read the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "admin/Csv.h"

namespace {

using Record = std::vector<std::optional<std::string>>;

// Every record of the text; nullopt when the reader refuses it.
std::optional<std::vector<Record>> ReadAll(const std::string& text) {
  std::istringstream in(text);
  admin::csv::Reader reader(in);
  std::vector<Record> records;
  std::vector<admin::csv::Field> fields;
  try {
    while (reader.next(fields)) {
      Record record;
      for (const admin::csv::Field& f : fields)
        record.push_back(f.isNull() ? std::nullopt : std::optional<std::string>(f.text));
      records.push_back(std::move(record));
    }
  } catch (const std::runtime_error& e) {
    FUZZ_CHECK(std::string(e.what()).starts_with("line "), "a refusal names its line");
    return std::nullopt;
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::vector<Record>> records = ReadAll(std::string(reinterpret_cast<const char*>(data), size));
  if (!records) return 0;
  std::ostringstream written;
  for (const Record& record : *records) admin::csv::writeRecord(written, record);
  const std::optional<std::vector<Record>> again = ReadAll(written.str());
  FUZZ_CHECK(again.has_value(), "written records read again");
  FUZZ_CHECK(*again == *records, "written records read the same");
  return 0;
}
