#pragma once

#include "bridge/avisa.h"
#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"

namespace orvesta {

// "abreCalendario": the desktop's calendar program (the default for text/calendar); when there
// is none, or it does not start, `avisa` is told so.
void ponAbreCalendario(Despacho& despacho, Escritorio& escritorio, Avisa avisa = {});

}  // namespace orvesta
