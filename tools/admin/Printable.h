// Text from outside (a CSV file's bytes echoed in a message) made safe to
// print on a terminal: control characters and bytes that are not UTF-8 are
// shown escaped, so an escape sequence in a file cannot act on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace admin {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F) as \xNN or
// \u00NN, the bidirectional controls (U+202E and its kin) as \uNNNN; bytes
// that do not form UTF-8 as \xNN; everything else unchanged.
std::string printableText(std::string_view text);

}  // namespace admin
