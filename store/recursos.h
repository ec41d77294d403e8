#pragma once

#include <filesystem>

namespace orvesta {

// The application's resources: the logic core "nucleo.js" at the top, the page under "web/".
// $ORVESTA_RECURSOS when set; else ../share/orvesta beside the executable (installed); else the
// source tree's resources/ (runs from the build tree). Resolved once per process.
const std::filesystem::path& recursos();

}  // namespace orvesta
