#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/time/fecha.h"
#include "store/resumen.h"

namespace orvesta {

// The countdown to `evento`: "en N min" when it starts within the next 1 to 60 whole minutes,
// otherwise (or with no event) empty.
std::string cuanto(const std::optional<Evento>& evento, fecha::Instante ahora);

// What the status item shows: the title beside the icon and the tooltip.
struct Titulo {
  std::string texto;  // empty (the icon stands alone) or a space and the countdown
  std::string ayuda;
};

// From today's events in the logic core's order (empty when there is no summary).
Titulo titulo(const std::vector<Evento>& eventos, fecha::Instante ahora);

// The widest title, so panels reserve its width and the icon does not jump.
inline constexpr const char* kGuiaTitulo = " en 60 min";

}  // namespace orvesta
