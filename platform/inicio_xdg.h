#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/inicio_sesion.h"

namespace orvesta {

// The login item as an XDG autostart entry: a desktop file in the user's autostart folder that
// starts `programa` with --inicio-sesion. It counts as registered while the file is there and
// neither hidden (Hidden=true) nor switched off (X-GNOME-Autostart-enabled=false), which is how
// session settings disable an entry by hand.
class InicioXdg final : public InicioSesion {
 public:
  InicioXdg(std::filesystem::path entrada, std::filesystem::path programa);
  // $XDG_CONFIG_HOME/autostart/com.kavrel.Orvesta.desktop for the running program.
  static InicioXdg delUsuario();

  bool activo() const override;
  std::optional<std::string> pon(bool si) override;

  // The entry's text for `programa`.
  static std::string texto(const std::filesystem::path& programa);

 private:
  std::filesystem::path entrada_, programa_;
};

}  // namespace orvesta
