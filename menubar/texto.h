#pragma once

#include <string>
#include <string_view>

namespace orvesta {

// A menu title that fits: 39 characters or more become the first 37, trimmed of spaces and
// tabs, followed by "…"; anything shorter is returned unchanged.
std::string acorta(std::string_view texto);

}  // namespace orvesta
