#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calendar/tienda.h"

namespace orvesta::espejo {

// How far the mirror looks, in whole local days around today's start.
inline constexpr int kAntes = 60;
inline constexpr int kDespues = 300;
// No event gives more day records than this.
inline constexpr int kTope = 61;

// The mirror's JSON text: the day records of `citas` in their order, the application's own
// copies left out, for the window that starts at `desde`. Nothing when the text cannot be made.
std::optional<std::string> texto(const std::vector<Cita>& citas, fecha::Instante desde);

}  // namespace orvesta::espejo
