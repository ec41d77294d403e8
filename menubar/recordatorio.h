#pragma once

#include <ctime>
#include <vector>

#include "platform/time/fecha.h"
#include "store/resumen.h"

namespace orvesta {

// The start of the local minute that holds the instant `ms` (milliseconds since 1970): a
// reminder is delivered when its minute begins, seconds dropped.
std::time_t minuto(double ms);

// The reminders left to deliver after `ahora`, in the summary's order: a later reminder with
// the same id replaces the earlier one; a minute that has already begun is never delivered.
std::vector<Aviso> porEntregar(const std::vector<Aviso>& avisos, fecha::Instante ahora);

}  // namespace orvesta
