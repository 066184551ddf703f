// Which index serves a cursor's IndexFieldNames.
#include "data/cursor/IndexChoice.h"

#include "data/base/Component.h"
#include "data/base/Errors.h"
#include "data/base/Text.h"

namespace data {
namespace {

std::vector<std::string> SplitFieldList(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const auto end = list.find(';', start);
    names.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

// True when the leading parts of `fields` equal `wanted`, without regard to case.
bool BeginsWith(const std::vector<std::string>& fields, const std::vector<std::string>& wanted) {
  if (fields.size() < wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!SameText(fields[i], wanted[i])) return false;
  }
  return true;
}

}  // namespace

int ChooseIndex(const std::vector<engine::IndexDef>& indexes, const std::string& indexFieldNames,
                const TComponent* cursor) {
  if (indexFieldNames.empty()) {
    // No order asked for: the primary index when there is one, else the
    // order of the rows' identity.
    return !indexes.empty() && indexes.front().primary ? 0 : -1;
  }
  const std::vector<std::string> wanted = SplitFieldList(indexFieldNames);
  int longer = -1;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const engine::IndexDef& index = indexes[i];
    // A case-insensitive index orders by the folded text, an expression too.
    if (index.descending || index.expression || index.caseInsensitive) continue;
    if (!BeginsWith(index.fields, wanted)) continue;
    if (index.fields.size() == wanted.size()) return static_cast<int>(i);
    if (longer < 0) longer = static_cast<int>(i);
  }
  if (longer < 0) raise(EDatabaseError(cursor, Format("No index for fields '%s'", indexFieldNames.c_str())));
  return longer;
}

}  // namespace data
