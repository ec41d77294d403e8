#pragma once

#include <string>
#include <string_view>

namespace orvesta {

// The symbol of an event category ("reunion" -> "bubble.left"); "star" for any other.
std::string_view simbolo(std::string_view tipo);

// The freedesktop icon name that draws a symbol; empty for a symbol we have no icon for.
std::string_view icono(std::string_view simbolo);

}  // namespace orvesta
