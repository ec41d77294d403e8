// The host against scripts that never return: every call is cut short and the next one works.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "store/nucleo.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {

bool esDeOrvesta(const prueba::Linea& l) {
  return l.dominio == "Orvesta" && l.mensaje.rfind("Orvesta: ", 0) == 0;
}

TEST(NucleoQueNoVuelve, LaLlamadaSeCortaSeInformaYLaSiguienteSirve) {
  // "bucle" more than once: a loop the engine has compiled to machine code by then must stop too.
  for (const char* metodo : {"bucle", "atrapa", "bucle", "bucle"}) {
    prueba::vaciaRegistro();
    EXPECT_EQ(Datos::nucleo(metodo, {}), std::nullopt) << metodo;
    const auto lineas = prueba::registro();
    ASSERT_EQ(lineas.size(), 1u) << metodo;
    EXPECT_TRUE(esDeOrvesta(lineas[0])) << lineas[0];
    EXPECT_EQ(Datos::nucleo("eco", {"uno"}), "vivo uno") << metodo;
  }
}

TEST(NucleoQueNoVuelve, SinResumenNiBloqueo) {
  prueba::vaciaRegistro();
  EXPECT_EQ(Datos::resumen("{\"rev\":1}", std::chrono::system_clock::now()), std::nullopt);
  EXPECT_EQ(prueba::registro().size(), 1u);
}

}  // namespace
}  // namespace orvesta
