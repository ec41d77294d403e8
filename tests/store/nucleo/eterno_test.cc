// The host against scripts that never return: every call is cut short and the next one works.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "store/datos.h"
#include "store/nucleo.h"
#include "store/nucleo_aparte.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {

using namespace std::chrono;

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

// How long a call took and how many cut calls it logged.
struct Vez {
  steady_clock::duration duro;
  std::size_t cortes;
};

template <typename F>
Vez mide(F llamada) {
  prueba::vaciaRegistro();
  const auto inicio = steady_clock::now();
  llamada();
  return {steady_clock::now() - inicio, prueba::registro().size()};
}

// A document the core ran out of time on is not handed to it again that day: each try would
// hold the lock, and everyone waiting for it, for the whole time limit.
TEST(NucleoQueNoVuelve, UnDocumentoQueSeCortoNoSeIntentaOtraVezEseDia) {
  const fecha::Instante hoy = system_clock::now();
  const std::string a = R"({"rev":1})", b = R"({"rev":2})";
  const struct {
    const char* que;
    std::string datos;
    fecha::Instante ahora;
    bool seIntenta;
  } casos[] = {
      {"the first time", a, hoy, true},
      {"the same bytes a minute later", a, hoy + minutes(1), false},
      {"another document", b, hoy, true},
      {"the first one again", a, hoy + seconds(5), false},
      {"the next day", a, hoy + days(1), true},
  };
  for (const auto& c : casos) {
    std::optional<Resumen> r;
    const Vez v = mide([&] { r = Datos::resumen(c.datos, c.ahora); });
    EXPECT_EQ(r, std::nullopt) << c.que;
    EXPECT_EQ(v.cortes, c.seIntenta ? 1u : 0u) << c.que;
    if (!c.seIntenta) {
      EXPECT_LT(v.duro, seconds(2)) << c.que;
    }
  }
  // Another call on the same document is its own: the calendar's copy is tried, once.
  for (bool seIntenta : {true, false}) {
    const Vez v = mide([&] { EXPECT_EQ(Datos::paraApple(a, hoy), std::nullopt); });
    EXPECT_EQ(v.cortes, seIntenta ? 1u : 0u);
  }
  EXPECT_EQ(Datos::nucleo("eco", {"uno"}), "vivo uno");
}

TEST(NucleoQueNoVuelve, UnaAlternanciaQueSeCortoNoSeRepite) {
  prueba::vaciaCarpetaDeDatos();
  const std::string datos = R"({"rev":7,"tareas":[{"id":"t1","hecha":false}]})";
  Datos::escribe(datos);
  for (bool seIntenta : {true, false}) {
    const Vez v = mide([] { Datos::alterna("tarea", "t1"); });
    EXPECT_EQ(v.cortes, seIntenta ? 1u : 0u);
    if (!seIntenta) {
      EXPECT_LT(v.duro, seconds(2));
    }
    EXPECT_EQ(Datos::lee(), datos);
  }
}

// The summary away from the main loop: whoever asks waits a moment at most, gets no summary,
// and hears of the cut when it comes; the same document is not tried again.
TEST(NucleoQueNoVuelve, ApartadoNadieEsperaAlNucleo) {
  prueba::vaciaCarpetaDeDatos();
  Datos::escribe(R"({"rev":3})");
  NucleoAparte nucleo;
  int llegadas = 0;
  std::optional<Resumen> ultima = Resumen{};
  nucleo.alLlegar = [&](const std::optional<Resumen>& r) {
    ++llegadas;
    ultima = r;
  };
  Vez v = mide([&] { EXPECT_EQ(nucleo.resumen(), std::nullopt); });
  EXPECT_LT(v.duro, seconds(1));
  const auto fin = steady_clock::now() + seconds(30);
  while (llegadas == 0 && steady_clock::now() < fin) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10'000);
  }
  ASSERT_EQ(llegadas, 1);
  EXPECT_EQ(ultima, std::nullopt);
  ASSERT_EQ(prueba::registro().size(), 1u);
  EXPECT_TRUE(esDeOrvesta(prueba::registro()[0])) << prueba::registro()[0];

  v = mide([&] { EXPECT_EQ(nucleo.resumen(), std::nullopt); });
  EXPECT_LT(v.duro, seconds(1));
  EXPECT_EQ(v.cortes, 0u);
}

}  // namespace
}  // namespace orvesta
