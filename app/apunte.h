#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvesta {

// The capture view takes at most this many user-perceived characters.
inline constexpr std::size_t kMaximoApunte = 500;

// What is kept of a text sent to the capture view: its first 500 characters, as valid UTF-8
// (a link can carry any bytes; a broken sequence becomes U+FFFD instead of losing the text).
std::string recortaApunte(std::string_view texto);

}  // namespace orvesta
