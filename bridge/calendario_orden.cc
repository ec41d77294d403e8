#include "bridge/calendario_orden.h"

#include <memory>

#include "bridge/campos.h"

namespace orvesta {

void ponOrdenDeCalendario(Despacho& despacho, Conecta conecta, std::function<void()> refresca) {
  despacho.pon("calendario", [conecta, refresca](const Json& cuerpo, Respuesta r) {
    // The answer waits in the completion, which the bridge calls exactly once.
    auto respuesta = std::make_shared<Respuesta>(std::move(r));
    conecta(campos::booleano(cuerpo, "si"),
            [respuesta, refresca](std::optional<std::string> error) {
              if (error) {
                std::move(*respuesta).responde(Json{{"error", *error}});
                return;
              }
              refresca();
              std::move(*respuesta).responde(Json::object());
            });
  });
}

}  // namespace orvesta
