#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/formats/json.h"

namespace orvesta {

// The AI operations the page's commands reach. Each reply function runs exactly once, on the
// main loop, with a result dictionary for the page.
class ConexionIA {
 public:
  using Responde = std::function<void(Json resultado)>;
  virtual ~ConexionIA() = default;
  // Asks for the provider's key, tests it and stores it; "ollama" only lists its models.
  virtual void conecta(std::string_view ia, Responde responde) = 0;
  virtual void modelos(std::string_view ia, Responde responde) = 0;
  // Sends the page's chat body as it is; `intento` counts the retries made so far.
  virtual void pregunta(std::string_view ia, std::string cuerpo, int intento,
                        Responde responde) = 0;
  virtual void borraClave(std::string_view ia) = 0;
};

}  // namespace orvesta
