// The host against a script whose top level never ends: the context is still made, and calls
// answer nothing instead of hanging.
#include <gtest/gtest.h>

#include "store/nucleo.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {

TEST(NucleoQueNoAcabaDeCargar, LasLlamadasVuelvenSinNada) {
  EXPECT_EQ(Datos::nucleo("eco", {"uno"}), std::nullopt);
  EXPECT_EQ(Datos::nucleo("eco", {"dos"}), std::nullopt);
}

}  // namespace
}  // namespace orvesta
