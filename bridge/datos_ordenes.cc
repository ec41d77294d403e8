#include "bridge/datos_ordenes.h"

#include "bridge/campos.h"

namespace orvesta {

void ponOrdenesDeDatos(Despacho& despacho, Almacen& almacen) {
  despacho.pon("carga",
               [&almacen](const Json&, Respuesta r) { std::move(r).responde(almacen.carga()); });
  despacho.pon("guarda", [&almacen](const Json& cuerpo, Respuesta r) {
    std::move(r).responde(
        almacen.guarda(campos::texto(cuerpo, "json"), campos::entero(cuerpo, "base")));
  });
}

}  // namespace orvesta
