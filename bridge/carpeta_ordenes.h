#pragma once

#include "bridge/avisa.h"
#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"
#include "platform/settings/ajuste.h"
#include "platform/window/paneles.h"

namespace orvesta {

// "carpeta": opens a project's folder in the file manager, first making it with its five
// sub-folders inside the projects folder (`carpetaBase`, asked for once) when the page knows
// none. When no program of the desktop opens it, `avisa` is told so.
void ponOrdenesDeCarpeta(Despacho& despacho, Paneles& paneles, Escritorio& escritorio,
                         Ajuste& carpetaBase, Avisa avisa = {});

}  // namespace orvesta
