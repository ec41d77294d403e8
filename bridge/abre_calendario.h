#pragma once

#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"

namespace orvesta {

// "abreCalendario": the desktop's calendar program (the default for text/calendar), if any.
void ponAbreCalendario(Despacho& despacho, Escritorio& escritorio);

}  // namespace orvesta
