// The host against nucleos/roto/nucleo.js, which defines N and then throws at the top level.
#include <gtest/gtest.h>

#include "store/nucleo.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {

TEST(NucleoQueFallaAlCargar, ElContextoSigueSirviendo) {
  prueba::vaciaRegistro();
  EXPECT_EQ(Datos::nucleo("eco", {"uno"}), "vivo uno");
  EXPECT_EQ(Datos::nucleo("eco", {"dos"}), "vivo dos");
  // What the top level threw is not a call's exception: nothing is logged.
  EXPECT_EQ(prueba::registro(), std::vector<prueba::Linea>{});
}

}  // namespace
}  // namespace orvesta
