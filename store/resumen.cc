#include <cmath>
#include <limits>
#include <tuple>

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

// One field of an object of the summary: its key in the core's text and the member it fills.
template <class S, class T>
struct Campo {
  std::string_view clave;
  T S::*miembro;
};
// Spelled out: older compilers deduce no template arguments for an aggregate.
template <class S, class T>
Campo(std::string_view, T S::*) -> Campo<S, T>;

// Each object of the summary as the table of its fields, read in this order. Every key must be
// there, of its member's exact JSON type; a std::optional member may also be absent or null.
// clang-format off
constexpr auto campos(const Evento*) {
  return std::tuple{
      Campo{"id", &Evento::id},
      Campo{"t", &Evento::t},
      Campo{"fecha", &Evento::fecha},
      Campo{"ini", &Evento::ini},
      Campo{"fin", &Evento::fin},
      Campo{"tipo", &Evento::tipo},
      Campo{"sub", &Evento::sub},
      Campo{"cuando", &Evento::cuando},
      Campo{"ms", &Evento::ms},
  };
}

constexpr auto campos(const Aviso*) {
  return std::tuple{
      Campo{"id", &Aviso::id},
      Campo{"t", &Aviso::t},
      Campo{"cuerpo", &Aviso::cuerpo},
      Campo{"ir", &Aviso::ir},
      Campo{"ms", &Aviso::ms},
  };
}

constexpr auto campos(const Tarea*) {
  return std::tuple{
      Campo{"id", &Tarea::id},
      Campo{"t", &Tarea::t},
      Campo{"hecha", &Tarea::hecha},
      Campo{"atrasada", &Tarea::atrasada},
      Campo{"hora", &Tarea::hora},
  };
}

constexpr auto campos(const Habito*) {
  return std::tuple{
      Campo{"id", &Habito::id},
      Campo{"t", &Habito::t},
      Campo{"icono", &Habito::icono},
      Campo{"ok", &Habito::ok},
      Campo{"racha", &Habito::racha},
  };
}

constexpr auto campos(const Gym*) {
  return std::tuple{
      Campo{"rutina", &Gym::rutina},
      Campo{"hecho", &Gym::hecho},
      Campo{"semana", &Gym::semana},
      Campo{"plan", &Gym::plan},
      Campo{"racha", &Gym::racha},
      Campo{"objetivo", &Gym::objetivo},
  };
}

constexpr auto campos(const Dinero*) {
  return std::tuple{
      Campo{"porCobrar", &Dinero::porCobrar},
      Campo{"ingresos", &Dinero::ingresos},
      Campo{"meta", &Dinero::meta},
  };
}

constexpr auto campos(const Entrega*) {
  return std::tuple{
      Campo{"id", &Entrega::id},
      Campo{"t", &Entrega::t},
      Campo{"sub", &Entrega::sub},
      Campo{"cuando", &Entrega::cuando},
      Campo{"dias", &Entrega::dias},
      Campo{"avance", &Entrega::avance},
  };
}

constexpr auto campos(const Crono*) {
  return std::tuple{
      Campo{"id", &Crono::id},
      Campo{"t", &Crono::t},
      Campo{"ms", &Crono::ms},
  };
}

constexpr auto campos(const Tiempo*) {
  return std::tuple{
      Campo{"id", &Tiempo::id},
      Campo{"t", &Tiempo::t},
      Campo{"min", &Tiempo::min},
  };
}

constexpr auto campos(const Resumen*) {
  return std::tuple{
      Campo{"fecha", &Resumen::fecha},
      Campo{"dia", &Resumen::dia},
      Campo{"siguiente", &Resumen::siguiente},
      Campo{"eventos", &Resumen::eventos},
      Campo{"tareas", &Resumen::tareas},
      Campo{"habitos", &Resumen::habitos},
      Campo{"gym", &Resumen::gym},
      Campo{"dinero", &Resumen::dinero},
      Campo{"entregas", &Resumen::entregas},
      Campo{"dorada", &Resumen::dorada},
      Campo{"avisos", &Resumen::avisos},
      Campo{"ocultas", &Resumen::ocultas},
      Campo{"crono", &Resumen::crono},
      Campo{"cronos", &Resumen::cronos},
  };
}
// clang-format on

template <class S>
concept ConCampos = requires {
  campos(static_cast<const S*>(nullptr));
};

// Each reader takes exactly its JSON type and fails on anything else, null included.
template <ConCampos S>
bool lee(element e, S& v);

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
bool campo(object o, std::string_view clave, std::optional<T>& v) {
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

template <ConCampos S>
bool lee(element e, S& v) {
  static constexpr auto kCampos = campos(static_cast<const S*>(nullptr));
  object o;
  if (e.get_object().get(o) != SUCCESS) return false;
  return std::apply([&](const auto&... c) { return (campo(o, c.clave, v.*c.miembro) && ...); },
                    kCampos);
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
