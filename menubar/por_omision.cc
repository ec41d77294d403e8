#include "menubar/por_omision.h"

#include "store/nucleo.h"

namespace orvesta {

AccionesBarra accionesBarra(std::function<void(const std::string&)> ir,
                            std::function<void()> salir) {
  AccionesBarra a;
  a.ir = std::move(ir);
  a.salir = std::move(salir);
  a.resumen = [] { return orvesta::resumen(); };
  a.alterna = [](std::string_view tipo, std::string_view id) { Datos::alterna(tipo, id); };
  return a;
}

AccionesAvisos accionesAvisos(std::function<void(const std::string&)> ir) {
  AccionesAvisos a;
  a.ir = std::move(ir);
  a.resumen = [] { return orvesta::resumen(); };
  return a;
}

}  // namespace orvesta
