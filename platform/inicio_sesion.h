#pragma once

#include <optional>
#include <string>

namespace orvesta {

// Whether the program starts with the user's session, as the commands see it.
class InicioSesion {
 public:
  virtual ~InicioSesion() = default;
  // Registered and not disabled.
  virtual bool activo() const = 0;
  // Registers (true) or removes (false); the system's description of a failure, or nothing.
  virtual std::optional<std::string> pon(bool si) = 0;
};

}  // namespace orvesta
