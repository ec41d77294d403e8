#include "platform/settings/ajuste_gsettings.h"

#include <utility>

namespace orvesta {

AjusteGSettings::AjusteGSettings(Objeto<GSettings> ajustes, std::string clave)
    : ajustes_(std::move(ajustes)), clave_(std::move(clave)) {}

std::string AjusteGSettings::lee() const {
  if (!ajustes_) return {};
  Propio<gchar> valor(g_settings_get_string(ajustes_.get(), clave_.c_str()));
  return valor ? std::string(valor.get()) : std::string();
}

void AjusteGSettings::pon(const std::string& valor) {
  if (!ajustes_) return;
  // A GSettings string must be UTF-8; a path that is not cannot be kept there.
  if (!g_utf8_validate(valor.data(), static_cast<gssize>(valor.size()), nullptr)) return;
  g_settings_set_string(ajustes_.get(), clave_.c_str(), valor.c_str());
}

}  // namespace orvesta
