#include "calendar/tienda_memoria.h"

#include <algorithm>

#include "platform/glib/obrero.h"

namespace orvesta {

const Cita& TiendaMemoria::pon(Cita cita) {
  cita.id = "m" + std::to_string(siguiente_++);
  guardadas.push_back(std::move(cita));
  return guardadas.back();
}

void TiendaMemoria::cambia() {
  if (alCambiar_) Obrero::alPrincipal(alCambiar_);
}

std::optional<Coleccion> TiendaMemoria::coleccion(const std::string& id) {
  for (const Libro& l : libros)
    if (l.coleccion.id == id) return l.coleccion;
  return std::nullopt;
}

std::optional<std::string> TiendaMemoria::renombra(const std::string& id,
                                                   const std::string& titulo) {
  if (fallaRenombra) return fallaRenombra;
  for (Libro& l : libros)
    if (l.coleccion.id == id) {
      l.coleccion.titulo = titulo;
      return std::nullopt;
    }
  return "No existe el calendario";
}

std::variant<Coleccion, std::string> TiendaMemoria::crea(const std::string& titulo,
                                                         const std::string& cuenta, Color color) {
  if (fallaCrea) return *fallaCrea;
  Libro l{{"c" + std::to_string(siguiente_++), titulo}, cuenta, color};
  libros.push_back(l);
  return l.coleccion;
}

std::optional<std::vector<Cita>> TiendaMemoria::citas(fecha::Instante desde, fecha::Instante hasta,
                                                      const std::string* coleccion) {
  if (fallaLectura) return std::nullopt;
  std::vector<Cita> r;
  for (const Cita& c : guardadas) {
    if (coleccion && c.coleccion != *coleccion) continue;
    if (!c.inicio || !c.fin) continue;
    // A recurring event may have occurrences in the window whenever it starts before its end
    // (this store does not expand rules).
    const bool solapa = *c.inicio < hasta &&
                        (c.regla || *c.fin > desde || (*c.fin == *c.inicio && *c.inicio >= desde));
    if (solapa) r.push_back(c);
  }
  return r;
}

std::optional<std::string> TiendaMemoria::guarda(const Cita& cita) {
  if (rechaza)
    if (auto e = rechaza(cita)) return e;
  if (!cita.inicio || !cita.fin) return "La cita no tiene fechas";
  if (*cita.fin < *cita.inicio) return "La cita acabaría antes de empezar";
  pendientes_.push_back({false, cita});
  return std::nullopt;
}

std::optional<std::string> TiendaMemoria::quita(const Cita& cita) {
  if (fallaQuita) return fallaQuita;
  pendientes_.push_back({true, cita});
  return std::nullopt;
}

std::optional<std::string> TiendaMemoria::confirma() {
  ++confirmaciones;
  if (fallaConfirma) return fallaConfirma;
  for (Cambio& c : pendientes_) {
    auto suya = std::find_if(guardadas.begin(), guardadas.end(), [&](const Cita& g) {
      return !c.cita.id.empty() && g.id == c.cita.id;
    });
    if (c.quitar) {
      if (suya != guardadas.end()) guardadas.erase(suya);
      ++borradas;
    } else {
      if (suya != guardadas.end())
        *suya = c.cita;
      else
        pon(c.cita);
      ++escritas;
    }
  }
  pendientes_.clear();
  cambia();
  return std::nullopt;
}

void TiendaMemoria::reinicia() {
  ++reinicios;
  pendientes_.clear();
}

}  // namespace orvesta
