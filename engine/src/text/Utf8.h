// The one check of text before it reaches a database: SQLite stores any
// bytes it is given and PostgreSQL cuts a text at a NUL, so text the engine
// writes or searches for must be valid UTF-8 without NUL characters.
#pragma once

#include <string>
#include <string_view>

namespace engine::text {

// Empty for acceptable text, else why it is refused, worded to follow the
// text's name: "is not valid UTF-8 (byte 4)", "contains a NUL character
// (byte 3)". Bytes are counted from 1.
std::string textFault(std::string_view utf8);

}  // namespace engine::text
