#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/formats/json.h"
#include "platform/formats/json_aparte.h"

namespace orvesta {

// What the page posted to "tovel": the body as a JSON value and whether it came from the
// main frame.
struct Mensaje {
  Json cuerpo;
  bool principal = false;
};

// How one message was answered: the page's promise resolves with `valor` (nothing when
// absent), or is rejected with `error`. Members of `valor` named in `aparte` are null there
// and stand for the lent texts.
struct Resultado {
  std::optional<Json> valor;
  std::optional<std::string> error;
  TextosAparte aparte = {};
  bool operator==(const Resultado&) const = default;
};

// The one answer a message gets. It can be moved into a completion and answered later, but
// answered only once: every answering member consumes it. Dropped unanswered, it answers
// nothing, so the page's promise always settles.
class Respuesta {
 public:
  using Envio = std::function<void(Resultado)>;

  explicit Respuesta(Envio envio);
  Respuesta(Respuesta&& otra) noexcept;
  Respuesta& operator=(Respuesta&& otra) noexcept;
  Respuesta(const Respuesta&) = delete;
  Respuesta& operator=(const Respuesta&) = delete;
  ~Respuesta();

  void responde(Json valor) &&;                    // resolves with a value
  void respondeConTextos(JsonConTextos valor) &&;  // the same, its long texts lent
  void nada() &&;                                  // resolves with no value
  void rechaza(std::string texto) &&;              // rejects with a message text

 private:
  void envia(Resultado resultado);
  Envio envio_;
};

}  // namespace orvesta
