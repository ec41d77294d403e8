#include "bridge/datos_ordenes.h"

#include <string>
#include <utility>

#include "bridge/campos.h"

namespace orvesta {
namespace {

// The member "json" moved out of the body, or an empty text when it is missing or not a string:
// a data document can be megabytes long.
std::string tomaJson(Json& cuerpo) {
  auto it = cuerpo.find("json");
  if (it == cuerpo.end() || !it->is_string()) return {};
  return std::move(it->get_ref<std::string&>());
}

}  // namespace

void ponOrdenesDeDatos(Despacho& despacho, Almacen& almacen) {
  despacho.pon("carga", [&almacen](const Json&, Respuesta r) {
    std::move(r).respondeConTextos(almacen.carga());
  });
  despacho.pon("guarda", [&almacen](Json& cuerpo, Respuesta r) {
    const std::int64_t base = campos::entero(cuerpo, "base");
    std::move(r).responde(almacen.guarda(tomaJson(cuerpo), base));
  });
}

}  // namespace orvesta
