#include "bridge/despacho.h"

#include <stdexcept>
#include <string>

namespace orvesta {

Despacho::Despacho() {
  for (auto& m : manejadores_) m = [](const Json&, Respuesta r) { std::move(r).nada(); };
}

void Despacho::pon(std::string_view que, Manejador manejador) {
  for (size_t i = 0; i < kOrdenes.size(); ++i) {
    if (kOrdenes[i] == que) {
      manejadores_[i] = std::move(manejador);
      puestos_[i] = true;
      return;
    }
  }
  throw std::invalid_argument("orden desconocida: " + std::string(que));
}

bool Despacho::tiene(std::string_view que) const {
  for (size_t i = 0; i < kOrdenes.size(); ++i)
    if (kOrdenes[i] == que) return puestos_[i];
  return false;
}

void Despacho::recibe(Mensaje mensaje, Respuesta respuesta) const {
  if (!mensaje.principal) return std::move(respuesta).rechaza("solo la ventana");
  Json& cuerpo = mensaje.cuerpo;
  auto que = cuerpo.is_object() ? cuerpo.find("que") : cuerpo.end();
  if (!cuerpo.is_object() || que == cuerpo.end() || !que->is_string())
    return std::move(respuesta).rechaza("mensaje raro");
  const std::string nombre = que->get<std::string>();  // the handler may take the body apart
  for (size_t i = 0; i < kOrdenes.size(); ++i) {
    if (kOrdenes[i] == nombre) return manejadores_[i](cuerpo, std::move(respuesta));
  }
  std::move(respuesta).rechaza("no existe " + nombre);
}

}  // namespace orvesta
