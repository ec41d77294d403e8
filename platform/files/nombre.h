#pragma once

#include <string>
#include <string_view>

namespace orvesta {

// A file or folder name made from a user's text: slashes, colons, backslashes, line feeds and
// tabs become "-", at most 90 user-perceived characters are kept, and full stops and spaces are
// trimmed from both ends. May be empty. A character that holds a slash or a NUL among other code
// points (a slash with a combining accent) is replaced too: no result can name another folder.
std::string limpio(std::string_view nombre);

// True when `ruta` is absolute, does not end in ".app" in any letter case, and names an
// existing folder (a symbolic link to a folder counts). A text holding a NUL names nothing.
bool esCarpeta(std::string_view ruta);

}  // namespace orvesta
