// Links of the "orvesta" scheme: any text gives one request of valid UTF-8, or none.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/enlace.h"
#include "platform/formats/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  const std::string_view url(reinterpret_cast<const char*>(datos), largo);
  if (auto e = leeEnlace(url)) {
    if (!esUtf8(e->valor)) std::abort();
  }
  return 0;
}
