#include "bridge/mensaje.h"

#include <utility>

namespace orvesta {

Respuesta::Respuesta(Envio envio) : envio_(std::move(envio)) {}

Respuesta::Respuesta(Respuesta&& otra) noexcept : envio_(std::exchange(otra.envio_, nullptr)) {}

Respuesta& Respuesta::operator=(Respuesta&& otra) noexcept {
  if (this != &otra) {
    if (envio_) envia({});
    envio_ = std::exchange(otra.envio_, nullptr);
  }
  return *this;
}

Respuesta::~Respuesta() {
  if (envio_) envia({});
}

void Respuesta::responde(Json valor) && { envia({std::move(valor), std::nullopt, {}}); }

void Respuesta::respondeConTextos(JsonConTextos valor) && {
  envia({std::move(valor.json), std::nullopt, std::move(valor.aparte)});
}

void Respuesta::nada() && { envia({}); }

void Respuesta::rechaza(std::string texto) && { envia({std::nullopt, std::move(texto), {}}); }

void Respuesta::envia(Resultado resultado) {
  // Taken out first: whatever the sender does, this answer can never go out again.
  Envio envio = std::exchange(envio_, nullptr);
  if (envio) envio(std::move(resultado));
}

}  // namespace orvesta
