// Base64: a text decodes only when it is the one encoding of its bytes, and bytes come back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/formats/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  if (auto bytes = base64::decodifica(entrada)) {
    std::string otra;
    base64::codifica(*bytes, otra);
    if (otra != entrada) std::abort();
  }
  std::string texto;
  base64::codifica(entrada, texto);
  auto vuelta = base64::decodifica(texto);
  if (!vuelta || *vuelta != entrada) std::abort();
  return 0;
}
