#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace orvesta::archivo {

// The whole of a regular file of at most `maximo` bytes, for files someone chose by hand. Throws
// std::system_error: EISDIR for a folder, EINVAL for anything else that is not a regular file (a
// pipe or a device, which could block or never end), EFBIG when the file is larger, even if it
// grew only while being read; or the errno of the step that failed.
std::string leeHasta(const std::filesystem::path& ruta, std::size_t maximo);

}  // namespace orvesta::archivo
