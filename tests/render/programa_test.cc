#include "render/programa.h"

#include <string>

#include <gtest/gtest.h>

namespace orvesta {
namespace {

TEST(Programa, ElAyudanteEsElDelArbolDondeCorreElPrograma) {
  const std::string construccion = "/c/orvesta/build";
  const std::string construido = construccion + "/render/ayudante/orvesta-imprenta";
  struct Caso {
    const char* ejecutable;
    std::string ayudante;
  } casos[] = {
      {"/c/orvesta/build/orvesta", construido},
      {"/c/orvesta/build/tests/render/prueba_render", construido},
      {"/usr/bin/orvesta", std::string("/usr/") + ORVESTA_AYUDANTE_INSTALADO},
      {"/opt/o/bin/orvesta", std::string("/opt/o/") + ORVESTA_AYUDANTE_INSTALADO},
      // Beside the build tree is not in it; and an installed program never looks there, even
      // when nothing is installed beside it.
      {"/c/orvesta/build-2/bin/orvesta",
       std::string("/c/orvesta/build-2/") + ORVESTA_AYUDANTE_INSTALADO},
  };
  for (const auto& c : casos)
    EXPECT_EQ(programa::ayudanteDe(c.ejecutable, construccion, construido), c.ayudante)
        << c.ejecutable;
}

TEST(Programa, ElDeEstaPruebaEsElConstruido) { EXPECT_EQ(programa::ayudante(), ORVESTA_AYUDANTE); }

}  // namespace
}  // namespace orvesta
