#include "bridge/abre_calendario.h"

namespace orvesta {

void ponAbreCalendario(Despacho& despacho, Escritorio& escritorio) {
  despacho.pon("abreCalendario", [&escritorio](const Json&, Respuesta r) {
    escritorio.abrePara("text/calendar");  // none: nothing happens
    std::move(r).nada();
  });
}

}  // namespace orvesta
