#pragma once

#include <chrono>
#include <string>

namespace orvesta::fecha {

using Instante = std::chrono::system_clock::time_point;

// Local date and time of `t` with a fixed strftime pattern, in the C locale, so digits and
// separators never depend on the user's language.
std::string local(Instante t, const char* patron);

// Milliseconds since 1970-01-01 00:00 UTC, fraction kept.
double milisegundos(Instante t);

}  // namespace orvesta::fecha
