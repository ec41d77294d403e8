#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/pide_clave.h"

namespace orvesta {

// A key dialog the test answers: `contesta` closes the one open with a text, or none for
// "Cancelar".
class PideClaveFalsa : public PideClave {
 public:
  void pide(const PeticionDeClave& p, AlCerrar alCerrar) override {
    pedidas.push_back(p);
    abierta = std::move(alCerrar);
  }
  bool contesta(std::optional<std::string> texto) {
    if (!abierta) return false;
    auto f = std::move(abierta);
    abierta = nullptr;
    f(std::move(texto));
    return true;
  }

  std::vector<PeticionDeClave> pedidas;
  AlCerrar abierta;
};

}  // namespace orvesta
