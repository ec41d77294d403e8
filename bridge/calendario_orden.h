#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge/despacho.h"

namespace orvesta {

// What the command "calendario" needs of the calendar bridge: switch it on or off, then hear
// once, on the main loop, whether the system refused (with the text to show).
using Conecta =
    std::function<void(bool si, std::function<void(std::optional<std::string>)> respuesta)>;

// "calendario": switches the system's calendars on or off; after a success the derived outputs
// are refreshed (`refresca`) before the page hears {}.
void ponOrdenDeCalendario(Despacho& despacho, Conecta conecta, std::function<void()> refresca);

}  // namespace orvesta
