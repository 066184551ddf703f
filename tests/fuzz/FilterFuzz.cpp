// The cursor filter parser: any text gives a tree or one of the three filter
// errors with a message, on a table with a field of every type.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "filter/FilterParser.h"

namespace {

std::vector<engine::FieldDef> EveryType() {
  using engine::FieldType;
  return {{"NEV", FieldType::VarChar, 30},
          {"KOD", FieldType::FixedChar, 3},
          {"RAZON", FieldType::Int32},
          {"KICSI", FieldType::Int16},
          {"ELOJEL", FieldType::UInt16},
          {"HOSSZ", FieldType::Float},
          {"AR", FieldType::Decimal, 0, 10, 2},
          {"SZUL", FieldType::Date},
          {"IDO", FieldType::Time},
          {"PONT", FieldType::DateTime},
          {"IGEN", FieldType::Logical},
          {"MEGJ", FieldType::Memo},
          {"KEP", FieldType::Binary}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<engine::FieldDef> fields = EveryType();
  if (size == 0) return 0;
  const bool fold = data[0] & 1;  // the first byte chooses the case rule
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::unique_ptr<engine::filter::FilterNode> tree;
  engine::Error err;
  if (engine::filter::parseFilter(text, fields, fold, tree, err) == engine::Status::Ok) {
    FUZZ_CHECK(err.code == 0, "no error after success");
    return 0;
  }
  FUZZ_CHECK(!tree, "no tree after a failure");
  FUZZ_CHECK(err.code == engine::code::kFilterSyntax || err.code == engine::code::kFilterType ||
                 err.code == engine::code::kFilterField,
             "a filter error code");
  FUZZ_CHECK(!err.texts.empty() && !err.texts.front().empty(), "a message");
  return 0;
}
