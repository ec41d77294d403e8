#pragma once

#include <string>

namespace orvesta {

// The text the user has selected: the primary selection, else the clipboard's plain text;
// empty when neither holds any. Waits for the owner's answer. GTK must be initialised.
std::string textoSeleccionado();

}  // namespace orvesta
