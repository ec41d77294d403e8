// The wait before a retry: whatever a provider's "retry-after" says, between 1 and 20 seconds.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "ai/ia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo == 0) return 0;
  const int intento = datos[0] % 4;
  std::optional<std::string> tras;
  if (datos[0] & 0x80) tras.emplace(reinterpret_cast<const char*>(datos) + 1, largo - 1);
  const int s = orvesta::segundosDeEspera(tras, intento);
  if (s < 1 || s > 20) std::abort();
  return 0;
}
