#include "bridge/arrastra.h"

#include "bridge/campos.h"

namespace orvesta {

void ponArrastra(Despacho& despacho, Ventana& ventana) {
  despacho.pon("arrastra", [&ventana](const Json& cuerpo, Respuesta r) {
    if (campos::booleano(cuerpo, "doble"))
      ventana.alternaMaximizada();
    else
      ventana.mueveDesdePulsacion();  // nothing without a press, or once the button is up
    std::move(r).nada();
  });
}

}  // namespace orvesta
