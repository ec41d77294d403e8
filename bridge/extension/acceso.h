#pragma once

#include <string>
#include <string_view>

namespace orvesta::tovel {

// The folder a file path stands for, made absolute and free of "." and "..", without a
// trailing slash. Nothing is resolved on disk.
std::string carpetaCanonica(std::string_view ruta);

// Whether the page may load `uri`. The page reads local files from its own folder `web`
// (as carpetaCanonica gives it) and nowhere else; other schemes are not this rule's business.
// An empty `web` means no folder was given: every file may be read.
bool puedeLeer(std::string_view uri, const std::string& web);

}  // namespace orvesta::tovel
