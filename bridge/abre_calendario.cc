#include "bridge/abre_calendario.h"

namespace orvesta {

void ponAbreCalendario(Despacho& despacho, Escritorio& escritorio, Avisa avisa) {
  despacho.pon("abreCalendario", [&escritorio, avisa = std::move(avisa)](const Json&, Respuesta r) {
    std::move(r).nada();
    if (!escritorio.abrePara("text/calendar") && avisa)
      avisa(
          "No se ha abierto ningún calendario: el escritorio no tiene un programa de calendario.");
  });
}

}  // namespace orvesta
