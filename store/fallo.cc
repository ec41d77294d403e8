#include "store/fallo.h"

#include <utility>

#include "platform/files/archivo.h"

namespace orvesta {

Json fallo(std::string error) { return {{"ok", false}, {"error", std::move(error)}}; }

Json fallo(const std::system_error& error) { return fallo(archivo::descripcion(error)); }

}  // namespace orvesta
