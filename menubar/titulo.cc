#include "menubar/titulo.h"

#include <cmath>

namespace orvesta {

namespace {

double segundos(fecha::Instante t) { return fecha::milisegundos(t) / 1000; }

}  // namespace

std::string cuanto(const std::optional<Evento>& evento, fecha::Instante ahora) {
  if (!evento) return {};
  // The 0.99 rounds up to whole minutes, except for the first 0.6 s past one.
  const double minutos = (evento->ms / 1000 - segundos(ahora)) / 60 + 0.99;
  if (!std::isfinite(minutos)) return {};
  const double entero = std::trunc(minutos);
  if (entero < 1 || entero > 60) return {};
  return "en " + std::to_string(static_cast<int>(entero)) + " min";
}

Titulo titulo(const std::vector<Evento>& eventos, fecha::Instante ahora) {
  const double s = segundos(ahora);
  const Evento* siguiente = nullptr;
  for (const Evento& e : eventos) {
    if (e.ms / 1000 > s) {
      siguiente = &e;
      break;
    }
  }
  Titulo salida;
  const std::string cuenta = siguiente ? cuanto(*siguiente, ahora) : std::string();
  if (!cuenta.empty()) salida.texto = " " + cuenta;
  const Evento* nombrado = siguiente ? siguiente : (eventos.empty() ? nullptr : &eventos.front());
  salida.ayuda = nombrado ? nombrado->t + ", " + nombrado->ini + " a " + nombrado->fin : "Orvesta";
  return salida;
}

}  // namespace orvesta
