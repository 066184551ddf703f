// The window's texts are stored as Windows-1250 bytes; the widgets draw Unicode.
#pragma once

#include <string>

namespace ui {

// Converts Windows-1250 bytes to UTF-8. Raises data::Exception for bytes the
// code page leaves undefined.
std::string Windows1250ToUtf8(const std::string& bytes);

}  // namespace ui
