#include "bridge/ia_ordenes.h"

#include <memory>

#include "bridge/campos.h"

namespace orvesta {
namespace {

// The operation's dictionary becomes the reply as it is.
ConexionIA::Responde contesta(Respuesta r) {
  auto una = std::make_shared<Respuesta>(std::move(r));
  return [una](Json resultado) { std::move(*una).responde(std::move(resultado)); };
}

}  // namespace

void ponOrdenesDeIA(Despacho& despacho, ConexionIA& ia) {
  despacho.pon("ia", [&ia](const Json& cuerpo, Respuesta r) {
    ia.pregunta(campos::texto(cuerpo, "ia"), campos::texto(cuerpo, "cuerpo"), 0,
                contesta(std::move(r)));
  });
  despacho.pon("iaModelos", [&ia](const Json& cuerpo, Respuesta r) {
    ia.modelos(campos::texto(cuerpo, "ia"), contesta(std::move(r)));
  });
  despacho.pon("iaConecta", [&ia](const Json& cuerpo, Respuesta r) {
    const std::string proveedor = campos::texto(cuerpo, "ia");
    if (campos::booleano(cuerpo, "si")) return ia.conecta(proveedor, contesta(std::move(r)));
    ia.borraClave(proveedor);
    std::move(r).responde(Json{{"ok", true}});
  });
}

}  // namespace orvesta
