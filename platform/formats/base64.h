#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648: its alphabet, "=" padding, no line breaks).
namespace orvesta::base64 {

// Appends the encoding of `bytes` to `salida`.
void codifica(std::string_view bytes, std::string& salida);

// The bytes of a strictly standard text: a whole number of four-character groups, only the
// alphabet, "=" only as the padding of the last group and the bits it leaves out zero, so each
// byte string has exactly one text. Nothing for any other text.
std::optional<std::string> decodifica(std::string_view texto);

}  // namespace orvesta::base64
