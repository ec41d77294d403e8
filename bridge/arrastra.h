#pragma once

#include "bridge/despacho.h"
#include "platform/window/ventana.h"

namespace orvesta {

// "arrastra": the page's title area moves the window ("doble": maximises it and back).
void ponArrastra(Despacho& despacho, Ventana& ventana);

}  // namespace orvesta
