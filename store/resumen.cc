#include <cmath>
#include <limits>

#include <simdjson.h>

#include "platform/formats/json.h"
#include "platform/formats/json_dom.h"
#include "store/nucleo.h"

namespace orvesta {
namespace {

using simdjson::SUCCESS;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Each reader takes exactly its JSON type and fails on anything else, null included.
bool lee(element e, Evento& v);
bool lee(element e, Aviso& v);
bool lee(element e, Tarea& v);
bool lee(element e, Habito& v);
bool lee(element e, Gym& v);
bool lee(element e, Dinero& v);
bool lee(element e, Entrega& v);
bool lee(element e, Crono& v);
bool lee(element e, Tiempo& v);

bool lee(element e, std::string& v) {
  std::string_view texto;
  if (e.get_string().get(texto) != SUCCESS) return false;
  v = texto;
  return true;
}

bool lee(element e, bool& v) { return e.get_bool().get(v) == SUCCESS; }

bool lee(element e, double& v) {
  switch (e.type()) {
    case element_type::INT64:
      v = double(std::int64_t(e));
      return true;
    case element_type::UINT64:
      v = double(std::uint64_t(e));
      return true;
    case element_type::DOUBLE:
      v = double(e);
      return true;
    default:
      return false;
  }
}

bool lee(element e, std::int64_t& v) {
  switch (e.type()) {
    case element_type::INT64:
      v = std::int64_t(e);
      return true;
    case element_type::UINT64: {
      const std::uint64_t u = std::uint64_t(e);
      if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return false;
      v = std::int64_t(u);
      return true;
    }
    case element_type::DOUBLE: {
      // A number with an integral value, such as 2.0 or 1e2; 2.5 is no integer.
      const double d = double(e);
      if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
      v = std::int64_t(d);
      return true;
    }
    default:
      return false;
  }
}

template <class T>
bool lee(element e, std::vector<T>& v) {
  simdjson::dom::array lista;
  if (e.get_array().get(lista) != SUCCESS) return false;
  v.clear();
  v.reserve(lista.size());
  for (element item : lista) {
    T t{};
    if (!lee(item, t)) return false;
    v.push_back(std::move(t));
  }
  return true;
}

// std::vector<bool> hands out proxies, so its items are read one by one here.
bool lee(element e, std::vector<bool>& v) {
  simdjson::dom::array lista;
  if (e.get_array().get(lista) != SUCCESS) return false;
  v.clear();
  for (element item : lista) {
    bool b = false;
    if (item.get_bool().get(b) != SUCCESS) return false;
    v.push_back(b);
  }
  return true;
}

template <class T>
bool campo(object o, std::string_view clave, T& v) {
  element e;
  return o.at_key(clave).get(e) == SUCCESS && lee(e, v);
}

// Absent or null is none; anything else must decode.
template <class T>
bool opcional(object o, std::string_view clave, std::optional<T>& v) {
  element e;
  if (o.at_key(clave).get(e) != SUCCESS || e.is_null()) {
    v.reset();
    return true;
  }
  T t{};
  if (!lee(e, t)) return false;
  v = std::move(t);
  return true;
}

bool lee(element e, Evento& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "fecha", v.fecha) && campo(o, "ini", v.ini) && campo(o, "fin", v.fin) &&
         campo(o, "tipo", v.tipo) && campo(o, "sub", v.sub) && campo(o, "cuando", v.cuando) &&
         campo(o, "ms", v.ms);
}

bool lee(element e, Aviso& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "cuerpo", v.cuerpo) && campo(o, "ir", v.ir) && campo(o, "ms", v.ms);
}

bool lee(element e, Tarea& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "hecha", v.hecha) && campo(o, "atrasada", v.atrasada) && campo(o, "hora", v.hora);
}

bool lee(element e, Habito& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "icono", v.icono) && campo(o, "ok", v.ok) && campo(o, "racha", v.racha);
}

bool lee(element e, Gym& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "rutina", v.rutina) &&
         campo(o, "hecho", v.hecho) && campo(o, "semana", v.semana) && campo(o, "plan", v.plan) &&
         campo(o, "racha", v.racha) && campo(o, "objetivo", v.objetivo);
}

bool lee(element e, Dinero& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "porCobrar", v.porCobrar) &&
         campo(o, "ingresos", v.ingresos) && campo(o, "meta", v.meta);
}

bool lee(element e, Entrega& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "sub", v.sub) && campo(o, "cuando", v.cuando) && campo(o, "dias", v.dias) &&
         campo(o, "avance", v.avance);
}

bool lee(element e, Crono& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "ms", v.ms);
}

bool lee(element e, Tiempo& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "id", v.id) && campo(o, "t", v.t) &&
         campo(o, "min", v.min);
}

bool lee(element e, Resumen& v) {
  object o;
  return e.get_object().get(o) == SUCCESS && campo(o, "fecha", v.fecha) && campo(o, "dia", v.dia) &&
         opcional(o, "siguiente", v.siguiente) && campo(o, "eventos", v.eventos) &&
         campo(o, "tareas", v.tareas) && campo(o, "habitos", v.habitos) && campo(o, "gym", v.gym) &&
         campo(o, "dinero", v.dinero) && campo(o, "entregas", v.entregas) &&
         campo(o, "dorada", v.dorada) && campo(o, "avisos", v.avisos) &&
         campo(o, "ocultas", v.ocultas) && opcional(o, "crono", v.crono) &&
         campo(o, "cronos", v.cronos);
}

}  // namespace

std::optional<Resumen> decodificaResumen(std::string_view texto) {
  element raiz;
  // This thread's parser keeps its buffers: a fresh one would allocate them on every call.
  if (analiza(analizador(), texto).get(raiz) != SUCCESS) return std::nullopt;
  Resumen r;
  if (!lee(raiz, r)) return std::nullopt;
  return r;
}

}  // namespace orvesta
