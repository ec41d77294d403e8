// The data-document check: a "rev" is found exactly in a JSON object with an integral "rev".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/formats/json.h"
#include "store/documento.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  const auto r = rev(texto);
  if (r) {
    auto valor = leeJson(texto);
    if (!valor || !valor->is_object() || !valor->contains("rev")) std::abort();
    auto entero = enteroExacto((*valor)["rev"]);
    if (!entero || *entero != *r) std::abort();
  }
  return 0;
}
