// The host against nucleos/sintaxis/nucleo.js, which does not parse, so N never exists.
#include <gtest/gtest.h>

#include "store/nucleo.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {

TEST(NucleoQueNoCompila, CadaLlamadaRegistraQueNoHayNYNoResponde) {
  for (int i = 0; i < 2; ++i) {
    prueba::vaciaRegistro();
    EXPECT_EQ(Datos::nucleo("eco", {"x"}), std::nullopt);
    EXPECT_EQ(Datos::resumen(R"({"rev":1})", std::chrono::system_clock::now()), std::nullopt);
    // One line per call, about the missing N; the syntax error itself is not logged.
    const auto lineas = prueba::registro();
    ASSERT_EQ(lineas.size(), 2u);
    for (const auto& l : lineas) {
      EXPECT_EQ(l.dominio, "Orvesta");
      EXPECT_TRUE(l.mensaje.starts_with("Orvesta: ReferenceError")) << l;
    }
  }
}

}  // namespace
}  // namespace orvesta
