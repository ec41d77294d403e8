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

void ponOrdenesDeDatos(Despacho& despacho, Custodia& custodia) {
  despacho.pon("carga", [&custodia](const Json&, Respuesta r) {
    std::move(r).respondeConTextos(custodia.carga());
  });
  despacho.pon("guarda", [&custodia](Json& cuerpo, Respuesta r) {
    const std::int64_t base = campos::entero(cuerpo, "base");
    std::move(r).responde(custodia.guarda(tomaJson(cuerpo), base));
  });
}

}  // namespace orvesta
