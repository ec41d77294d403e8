#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"

namespace orvesta {

// Whether "abre" opens `url`: it parses, and its scheme as written, letter case included, is
// "https", "http" or "mailto".
bool seAbre(std::string_view url);

// Tells the user, in the page's notice, what the desktop could not do: the commands that open
// things reply nothing, and a click that opens nothing must not be silent.
using Avisa = std::function<void(const std::string& texto)>;

// "abre": a web or mail address, with the desktop's default program for it. When no program
// takes it, `avisa` is told so.
void ponAbre(Despacho& despacho, Escritorio& escritorio, Avisa avisa = {});

}  // namespace orvesta
