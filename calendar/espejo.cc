/*
 * Turns events into a JSON array of day records, splitting an event that spans several local days.
 * texto filters the events and owns the array; expande appends to it, and its current size numbers
 * the records.
 */
#include "calendar/espejo.h"

#include <algorithm>

#include "calendar/dias.h"
#include "calendar/direccion.h"
#include "platform/formats/json.h"

namespace orvesta::espejo {
namespace {

void expande(const Cita& cita, fecha::Instante desde, Json& salida) {
  const fecha::Instante inicio = *cita.inicio;
  const fecha::Instante fin = cita.fin.value_or(inicio);
  fecha::Instante d = std::max(desde, dias::inicio(inicio));
  for (int hechos = 0; hechos < kTope; ++hechos) {
    // The first record is made unconditionally, so an event of no length still shows. After that
    // the end is exclusive: Monday 22:00 to Tuesday 00:00 gives only Monday, from 22:00 to 23:59.
    if (hechos > 0 && !(d < fin)) break;
    const fecha::Instante siguiente = dias::suma(d, 1);
    const std::string de = dias::texto(std::max(d, inicio));
    const std::string ini = de.substr(11);
    const std::string hasta = fin < siguiente ? dias::texto(fin).substr(11) : "23:59";
    salida.push_back(Json::object({
        {"fecha", de.substr(0, 10)},
        {"fin", std::max(ini, hasta)},
        {"id", "apple" + std::to_string(salida.size())},
        {"ini", ini},
        {"lugar", cita.lugar.value_or("")},
        {"t", cita.titulo.value_or("Sin título")},
        {"todoDia", cita.todoDia || (ini == "00:00" && hasta == "23:59")},
    }));
    d = siguiente;
  }
}

}  // namespace

std::optional<std::string> texto(const std::vector<Cita>& citas, fecha::Instante desde) {
  Json salida = Json::array();
  for (const Cita& c : citas) {
    if (direccion::esCopia(c.url) || !c.inicio) continue;
    expande(c, desde, salida);
  }
  try {
    return salida.dump();  // keys sorted, no white space; throws on text that is not UTF-8
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace orvesta::espejo
