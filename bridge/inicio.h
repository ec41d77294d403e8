#pragma once

#include "bridge/despacho.h"
#include "platform/desktop/inicio_sesion.h"

namespace orvesta {

// "inicio": starts with the session ("si": true) or not. {} on success, else the system's
// own words after "El sistema no lo ha permitido: ".
void ponInicio(Despacho& despacho, InicioSesion& inicio);

}  // namespace orvesta
