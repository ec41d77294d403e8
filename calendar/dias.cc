/*
 * Moves between instants and the process's local calendar by way of GLib's GDateTime. The
 * functions that take an instant turn it into a local date, do their calendar work there and come
 * back through instante. Reading text goes the other way: lee checks its shape and digits, then
 * the numeric local lets GLib decide whether the date exists.
 */
#include "calendar/dias.h"

#include <glib.h>

#include <memory>

namespace orvesta::dias {
namespace {

struct QuitaFecha {
  void operator()(GDateTime* f) const { g_date_time_unref(f); }
};
using Fecha = std::unique_ptr<GDateTime, QuitaFecha>;

Fecha local(fecha::Instante t) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch());
  // Rounds down rather than towards zero, so the remainder is never negative: half a second before
  // 1970 becomes -1 s plus 500000 µs.
  const auto s = std::chrono::floor<std::chrono::seconds>(us);
  Fecha f(g_date_time_new_from_unix_local(s.count()));
  return Fecha(g_date_time_add(f.get(), (us - s).count()));
}

fecha::Instante instante(GDateTime* f) {
  const std::chrono::seconds s(g_date_time_to_unix(f));
  const std::chrono::microseconds us(g_date_time_get_microsecond(f));
  return fecha::Instante(std::chrono::duration_cast<fecha::Instante::duration>(s + us));
}

// Does no bounds check of its own: the caller makes sure that desde + n lies within t. Signs and
// spaces fail like any other non-digit, and valor is meaningful only when the result is true.
bool digitos(std::string_view t, std::size_t desde, std::size_t n, int& valor) {
  valor = 0;
  for (std::size_t i = desde; i < desde + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    valor = valor * 10 + (t[i] - '0');
  }
  return true;
}

}  // namespace

fecha::Instante inicio(fecha::Instante t) {
  Fecha f = local(t);
  int a, m, d;
  g_date_time_get_ymd(f.get(), &a, &m, &d);
  Fecha medianoche(g_date_time_new_local(a, m, d, 0, 0, 0));
  return instante(medianoche.get());
}

fecha::Instante suma(fecha::Instante t, int n) {
  Fecha f = local(t);
  // Adding calendar days keeps the wall-clock time, so one day may be 23 or 25 real hours across a
  // clock change.
  Fecha otra(g_date_time_add_days(f.get(), n));
  return instante(otra.get());
}

std::string texto(fecha::Instante t) {
  Fecha f = local(t);
  char* s = g_date_time_format(f.get(), "%Y-%m-%d %H:%M");
  std::string r(s);
  g_free(s);
  return r;
}

std::optional<fecha::Instante> lee(std::string_view t) {
  // yyyy-MM-dd HH:mm
  if (t.size() != 16 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':')
    return std::nullopt;
  int a, m, d, h, mi;
  if (!digitos(t, 0, 4, a) || !digitos(t, 5, 2, m) || !digitos(t, 8, 2, d) ||
      !digitos(t, 11, 2, h) || !digitos(t, 14, 2, mi))
    return std::nullopt;
  // "0000" passes the digit test, but GLib's calendar begins at year 1.
  if (a < 1) return std::nullopt;
  return local(a, m, d, h, mi);
}

std::optional<fecha::Instante> local(int anio, int mes, int dia, int hora, int minuto,
                                     int segundo) {
  Fecha f(g_date_time_new_local(anio, mes, dia, hora, minuto, segundo));
  // GLib gives null for values out of range, such as month 13 or 30 February.
  if (!f) return std::nullopt;
  return instante(f.get());
}

}  // namespace orvesta::dias
