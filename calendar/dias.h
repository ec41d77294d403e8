#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/time/fecha.h"

// Local days and times, in the process's current time zone, with the calendar's own arithmetic
// so that days stay whole across daylight-saving changes.
namespace orvesta::dias {

// Local midnight of the day `t` falls on.
fecha::Instante inicio(fecha::Instante t);

// The same local time `n` whole days later (earlier when negative).
fecha::Instante suma(fecha::Instante t, int n);

// A local date and time; nothing when it does not exist.
std::optional<fecha::Instante> local(int anio, int mes, int dia, int hora = 0, int minuto = 0,
                                     int segundo = 0);

// "yyyy-MM-dd HH:mm", local, with ASCII digits whatever the user's language.
std::string texto(fecha::Instante t);

// The local time written exactly as `texto` writes it; nothing for any other text or a date
// that does not exist.
std::optional<fecha::Instante> lee(std::string_view texto);

}  // namespace orvesta::dias
