#pragma once

#include "bridge/despacho.h"
#include "store/custodia.h"

namespace orvesta {

// "carga" and "guarda": the page's data document.
void ponOrdenesDeDatos(Despacho& despacho, Custodia& custodia);

}  // namespace orvesta
