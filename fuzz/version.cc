// The version manifest: whatever the site answers, the version is a text the page can take.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/version.h"
#include "platform/formats/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  std::optional<std::string> cuerpo;
  if (largo > 0 && (datos[0] & 1))
    cuerpo.emplace(reinterpret_cast<const char*>(datos) + 1, largo - 1);
  const std::string v = versionDe(cuerpo);
  if (!esUtf8(v)) std::abort();
  if (!v.empty() && !cuerpo) std::abort();
  return 0;
}
