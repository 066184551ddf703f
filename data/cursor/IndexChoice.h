// Which index serves a cursor's IndexFieldNames.
#pragma once

#include <string>
#include <vector>

#include "engine/api.h"

namespace data {

class TComponent;

// The index number for an IndexFieldNames text (fields separated by ';'):
// the index on exactly those fields, else the first that begins with them;
// -1, the rows' identity, when the text is empty and there is no primary
// index. Raises "No index for fields '%s'" (with the cursor's name in front)
// when none fits.
int ChooseIndex(const std::vector<engine::IndexDef>& indexes, const std::string& indexFieldNames,
                const TComponent* cursor);

}  // namespace data
