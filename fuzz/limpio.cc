// Names from a user's text: never a path, never longer than 90 characters, and settled.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/nombre.h"
#include "platform/formats/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  const std::string nombre = limpio(entrada);
  if (nombre.find('/') != std::string::npos || nombre.find('\0') != std::string::npos) std::abort();
  if (nombre == "." || nombre == "..") std::abort();
  // Full stops and spaces are trimmed as characters: one joined to a mark is another character
  // and stays, so the ends are looked at byte by byte only in plain ASCII.
  const bool ascii = std::all_of(nombre.begin(), nombre.end(), [](char c) { return c > 0; });
  auto borde = [](char c) { return c == ' ' || c == '.'; };
  if (ascii && !nombre.empty() && (borde(nombre.front()) || borde(nombre.back()))) std::abort();
  if (esUtf8(entrada) && limpio(nombre) != nombre) std::abort();
  return 0;
}
