#pragma once

#include <filesystem>
#include <memory>

#include "platform/desktop/inicio_sesion.h"

namespace orvesta {

// The running program's login item: the autostart entry, or the background portal when the
// program runs inside a sandbox (which `marca` shows by existing).
std::unique_ptr<InicioSesion> inicioDelUsuario(
    const std::filesystem::path& marca = "/.flatpak-info");

}  // namespace orvesta
