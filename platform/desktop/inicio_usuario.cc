#include "platform/desktop/inicio_usuario.h"

#include <gio/gio.h>

#include <system_error>

#include "platform/desktop/inicio_portal.h"
#include "platform/desktop/inicio_xdg.h"
#include "platform/settings/ajustes.h"

namespace orvesta {

std::unique_ptr<InicioSesion> inicioDelUsuario(const std::filesystem::path& marca) {
  std::error_code ec;
  if (!std::filesystem::exists(marca, ec))
    return std::make_unique<InicioXdg>(InicioXdg::delUsuario());
  // Without a session bus there is no portal: every request then answers why.
  Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  return std::make_unique<InicioPortal>(
      std::move(bus), ajustes(),
      std::vector<std::string>{InicioXdg::programaEnCurso().string(), "--inicio-sesion"});
}

}  // namespace orvesta
