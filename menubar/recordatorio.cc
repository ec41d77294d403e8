#include "menubar/recordatorio.h"

#include <cmath>

namespace orvesta {

std::time_t minuto(double ms) {
  const std::time_t t = static_cast<std::time_t>(std::floor(ms / 1000));
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // Local seconds within the minute; zones with odd-second offsets keep their own minutes.
  return t - tm.tm_sec;
}

std::vector<Aviso> porEntregar(const std::vector<Aviso>& avisos, fecha::Instante ahora) {
  const double s = fecha::milisegundos(ahora) / 1000;
  std::vector<Aviso> salida;
  for (const Aviso& a : avisos) {
    std::erase_if(salida, [&](const Aviso& b) { return b.id == a.id; });
    if (!std::isfinite(a.ms)) continue;
    if (static_cast<double>(minuto(a.ms)) > s) salida.push_back(a);
  }
  return salida;
}

}  // namespace orvesta
