// Reading a column default that a database reports as text, without
// regular expressions: a default can be as long as a value (a megabyte of
// text), and std::regex recurses once per character.
#pragma once

#include <string>
#include <string_view>

namespace engine::common {

// A number literal as SQL writes it: [-+]digits[.digits][e[-+]digits], with
// at least one digit before the exponent and one after a point.
bool isNumberLiteral(std::string_view text);

// A quoted literal 'it''s' at the start of `text`: its value ("it's") in
// `value` and what follows the closing quote in `rest`. False when `text`
// does not start with a quote or the quote is not closed.
bool quotedLiteral(std::string_view text, std::string& value, std::string_view& rest);

// Empty, or "::" and then one or more characters, each one of `allowed`
// (a PostgreSQL cast such as "::character varying").
bool castSuffix(std::string_view text, std::string_view allowed);

}  // namespace engine::common
