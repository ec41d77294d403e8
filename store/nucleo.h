#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/fecha.h"
#include "store/resumen.h"

// The logic core: "nucleo.js" from the resources, run in one JavaScript context per process.
namespace orvesta::Datos {

// Held around every call into the context.
std::mutex& cerrojo();

// An argument for the script: a JavaScript string or number.
using Argumento = std::variant<std::string, double>;

// Calls N[metodo](argumentos...) and returns the result as JavaScript turns it into a string;
// nothing when the core is unavailable or the call raised an exception (logged).
std::optional<std::string> nucleo(std::string_view metodo,
                                  const std::vector<Argumento>& argumentos);

// The day summary for the data text `datos` at `ahora`.
std::optional<Resumen> resumen(std::string_view datos, fecha::Instante ahora);

// Applies the toggle of an item ("tarea" or "crono") to the data file. Throws
// std::system_error when the data file cannot be read or written.
void alterna(std::string_view tipo, std::string_view id);

}  // namespace orvesta::Datos

namespace orvesta {

// The current summary: the data file read afresh and the logic core called now. Nothing when
// the file cannot be read or the core gives no summary.
std::optional<Resumen> resumen();

// Decodes the logic core's summary text, all or nothing.
std::optional<Resumen> decodificaResumen(std::string_view texto);

}  // namespace orvesta
