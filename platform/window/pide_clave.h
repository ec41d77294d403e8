#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvesta {

// What the key dialog says.
struct PeticionDeClave {
  std::string mensaje;   // the heading
  std::string explica;   // the line under it
  std::string marcador;  // the empty field's placeholder
};

// A modal dialog over the main window with one masked field. `alCerrar` runs exactly once, on
// the main loop: with the field's text when the user chose "Conectar", none otherwise.
class PideClave {
 public:
  using AlCerrar = std::function<void(std::optional<std::string> texto)>;
  virtual ~PideClave() = default;
  virtual void pide(const PeticionDeClave& peticion, AlCerrar alCerrar) = 0;
};

}  // namespace orvesta
