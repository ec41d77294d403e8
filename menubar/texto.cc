#include "menubar/texto.h"

#include "platform/formats/texto.h"

namespace orvesta {
namespace {

bool blanco(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string acorta(std::string_view entrada) {
  if (texto::caracteres(entrada) < 39) return std::string(entrada);
  const std::string pieza = texto::primeros(entrada, 37);
  std::size_t a = 0, b = pieza.size();
  while (a < b && blanco(pieza[a])) ++a;
  while (b > a && blanco(pieza[b - 1])) --b;
  return pieza.substr(a, b - a) + "\u2026";
}

}  // namespace orvesta
