// The JSON reader: any bytes give a value or nothing, and a value read survives its own text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/formats/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  const bool utf8 = esUtf8(texto);
  const bool json = esJson(texto);
  auto valor = leeJson(texto);
  if (json && !utf8) std::abort();
  if (valor) {
    const std::string escrito = valor->dump();
    if (!esUtf8(escrito)) std::abort();
    auto otra = leeJson(escrito);
    if (!otra || *otra != *valor) std::abort();
  }
  return 0;
}
