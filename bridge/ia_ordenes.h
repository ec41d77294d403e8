#pragma once

#include "ai/conexion.h"
#include "bridge/despacho.h"

namespace orvesta {

// "ia", "iaModelos" and "iaConecta": the page's requests to the AI providers.
void ponOrdenesDeIA(Despacho& despacho, ConexionIA& ia);

}  // namespace orvesta
