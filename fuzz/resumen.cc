// The day summary's decoding: all or nothing, whatever the logic core returns.
#include <cstdint>
#include <string_view>

#include "store/nucleo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  auto r = orvesta::decodificaResumen(texto);
  if (r) {
    volatile std::size_t n = r->eventos.size() + r->tareas.size() + r->avisos.size();
    (void)n;
  }
  return 0;
}
