#pragma once

#include "bridge/despacho.h"
#include "store/almacen.h"

namespace orvesta {

// "carga" and "guarda": the page's data document.
void ponOrdenesDeDatos(Despacho& despacho, Almacen& almacen);

}  // namespace orvesta
