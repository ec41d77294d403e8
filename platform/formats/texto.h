#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text as people count it: user-perceived characters (extended grapheme clusters), so an
// emoji with a skin tone, a letter with a combining accent and a CRLF are one character each.
namespace orvesta::texto {

std::size_t caracteres(std::string_view utf8);

// The first `n` characters of a UTF-8 text (all of it when it is shorter).
std::string primeros(std::string_view utf8, std::size_t n);

}  // namespace orvesta::texto
