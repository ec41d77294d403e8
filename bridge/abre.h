#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/avisa.h"
#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"

namespace orvesta {

// Whether "abre" opens `url`: it parses, and its scheme as written, letter case included, is
// "https", "http" or "mailto".
bool seAbre(std::string_view url);

// "abre": a web or mail address, with the desktop's default program for it. When no program
// takes it, `avisa` is told so.
void ponAbre(Despacho& despacho, Escritorio& escritorio, Avisa avisa = {});

}  // namespace orvesta
