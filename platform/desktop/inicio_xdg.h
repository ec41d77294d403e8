#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop/inicio_sesion.h"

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
  void pon(bool si, AlAcabar alAcabar) override { alAcabar(ponAhora(si)); }
  // The same, answered before it returns.
  std::optional<std::string> ponAhora(bool si);

  // The path of the program running now.
  static std::filesystem::path programaEnCurso();

  // The entry's text for `programa`.
  static std::string texto(const std::filesystem::path& programa);

 private:
  std::filesystem::path entrada_, programa_;
};

}  // namespace orvesta
