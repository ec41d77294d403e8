#include "bridge/inicio.h"

#include "bridge/campos.h"

namespace orvesta {

void ponInicio(Despacho& despacho, InicioSesion& inicio) {
  despacho.pon("inicio", [&inicio](const Json& cuerpo, Respuesta r) {
    const auto fallo = inicio.pon(campos::booleano(cuerpo, "si"));
    if (fallo)
      return std::move(r).responde({{"error", "El sistema no lo ha permitido: " + *fallo}});
    std::move(r).responde(Json::object());
  });
}

}  // namespace orvesta
