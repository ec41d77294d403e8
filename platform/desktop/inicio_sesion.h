#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvesta {

// Whether the program starts with the user's session, as the commands see it.
class InicioSesion {
 public:
  // The system's description of a failure, or nothing when it was done.
  using AlAcabar = std::function<void(std::optional<std::string> fallo)>;

  virtual ~InicioSesion() = default;
  // Registered and not disabled.
  virtual bool activo() const = 0;
  // Registers (true) or removes (false). The answer may come later, on the main loop (a
  // desktop may ask the user first); it never comes once the object is gone.
  virtual void pon(bool si, AlAcabar alAcabar) = 0;
};

}  // namespace orvesta
