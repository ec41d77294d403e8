#pragma once

#include "platform/keyring/llavero.h"

namespace orvesta {

// The Secret Service through libsecret: items of our own schema in the default collection.
class LlaveroSecreto : public Llavero {
 public:
  bool tiene(const Ficha& ficha) override;
  std::optional<std::string> lee(const Ficha& ficha) override;
  void borra(const Ficha& ficha) override;
  bool guarda(const Ficha& ficha, std::string_view etiqueta, std::string_view secreto) override;
};

}  // namespace orvesta
