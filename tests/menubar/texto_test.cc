#include "menubar/texto.h"

#include <gtest/gtest.h>

namespace orvesta {
namespace {

std::string repite(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Acorta, CortaPorCaracteresPercibidos) {
  const std::string a36 = repite("a", 36);
  struct Caso {
    const char* nombre;
    std::string entrada, salida;
  } casos[] = {
      {"vacío", "", ""},
      {"38 se quedan", repite("b", 38), repite("b", 38)},
      {"39 se cortan a 37", repite("c", 39), repite("c", 37) + "…"},
      {"espacio en el 37", a36 + " " + "zz", a36 + "…"},
      {"tabulador y espacios al final del trozo", repite("d", 34) + " \t " + "xxxx",
       repite("d", 34) + "…"},
      {"espacios al principio", "   " + repite("e", 40), repite("e", 34) + "…"},
      {"acentos compuestos cuentan uno", repite("e\u0301", 38), repite("e\u0301", 38)},
      {"acentos compuestos cortados", repite("e\u0301", 39), repite("e\u0301", 37) + "…"},
      {"emoji con modificador y familia", repite("👍🏽", 20) + repite("👨‍👩‍👧", 19),
       repite("👍🏽", 20) + repite("👨‍👩‍👧", 17) + "…"},
      {"CRLF es un carácter", repite("f\r\n", 19) + "f", repite("f\r\n", 18) + "f…"},
      {"eñes de dos bytes", repite("ñ", 39), repite("ñ", 37) + "…"},
  };
  for (const Caso& c : casos) EXPECT_EQ(acorta(c.entrada), c.salida) << c.nombre;
}

}  // namespace
}  // namespace orvesta
