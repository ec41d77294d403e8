#include "bridge/inicio.h"

#include <memory>

#include "bridge/campos.h"

namespace orvesta {

void ponInicio(Despacho& despacho, InicioSesion& inicio) {
  despacho.pon("inicio", [&inicio](const Json& cuerpo, Respuesta r) {
    auto respuesta = std::make_shared<Respuesta>(std::move(r));
    inicio.pon(campos::booleano(cuerpo, "si"), [respuesta](std::optional<std::string> fallo) {
      if (fallo)
        return std::move(*respuesta)
            .responde({{"error", "El sistema no lo ha permitido: " + *fallo}});
      std::move(*respuesta).responde(Json::object());
    });
  });
}

}  // namespace orvesta
