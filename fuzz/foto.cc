// Photo identifiers: whatever the page sends, a valid one is a plain file name of letters and
// digits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/foto_ordenes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view id(reinterpret_cast<const char*>(datos), largo);
  if (orvesta::esIdDeFoto(id)) {
    if (id.empty()) std::abort();
    for (char c : id) {
      const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!ascii) std::abort();
    }
  }
  return 0;
}
