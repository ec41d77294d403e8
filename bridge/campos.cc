#include "bridge/campos.h"

namespace orvesta::campos {
namespace {

const Json* busca(const Json& cuerpo, std::string_view clave) {
  if (!cuerpo.is_object()) return nullptr;
  auto it = cuerpo.find(clave);
  return it == cuerpo.end() ? nullptr : &*it;
}

}  // namespace

std::string texto(const Json& cuerpo, std::string_view clave, std::string_view porDefecto) {
  const Json* v = busca(cuerpo, clave);
  return v && v->is_string() ? v->get<std::string>() : std::string(porDefecto);
}

bool booleano(const Json& cuerpo, std::string_view clave) {
  const Json* v = busca(cuerpo, clave);
  return v && v->is_boolean() && v->get<bool>();
}

std::int64_t entero(const Json& cuerpo, std::string_view clave) {
  const Json* v = busca(cuerpo, clave);
  if (!v) return 0;
  return enteroExacto(*v).value_or(0);
}

}  // namespace orvesta::campos
