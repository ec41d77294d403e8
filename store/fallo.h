#pragma once

#include <string>
#include <system_error>

#include "platform/formats/json.h"

namespace orvesta {

// What a command that failed answers the page: {"ok": false, "error": error}.
Json fallo(std::string error);
// The same with the page's words for a failed file operation (archivo::descripcion).
Json fallo(const std::system_error& error);

}  // namespace orvesta
