/*
 * Feeds Reanimacion series of page deaths on a made-up clock and checks the delay and the warning
 * it returns for each. Nothing sleeps: the test adds each delay to its own time, as if the reload
 * had waited that long.
 */
#include "app/reanimacion.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvesta {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct Caso {
  const char* nombre;
  // Each death, as the time since the reload before it was due (the first: since the start).
  std::vector<milliseconds> vidas;
  std::vector<milliseconds> demoras;
  // May be shorter than vidas; deaths past its end must give no warning.
  std::vector<bool> avisos;
};

// The page dies `vidas[i]` after each reload; the decisions, in order.
TEST(Reanimacion, EsperaCadaVezMasSoloSiMuereAMenudo) {
  // In the third case deaths fall at 0, 1 and 2 s, so the third waits 1 s and warns; the next
  // comes at 3 s and waits 2 s. With lives of 40 s, a third death is 80 s after the first, so it
  // never waits.
  const Caso casos[] = {
      {"dos muertes en un minuto: al instante", {0ms, 10s}, {0ms, 0ms}, {false, false}},
      {"muertes espaciadas: siempre al instante",
       {0ms, 40s, 40s, 40s, 40s},
       {0ms, 0ms, 0ms, 0ms, 0ms},
       {false, false, false, false, false}},
      {"tres en un minuto: espera, y cada vez el doble",
       {0ms, 1s, 1s, 0ms, 0ms, 0ms, 0ms},
       {0ms, 0ms, 1s, 2s, 4s, 8s, 16s},
       {false, false, true, false, false, false, false}},
      {"la espera no pasa de cinco minutos",
       {0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms,
        0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms},
       {0ms,  0ms,  1s,   2s,   4s,   8s,   16s,  32s,  64s,  128s, 256s, 300s, 300s,
        300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s, 300s},
       {false, false, true}},
      {"una página que vive un minuto empieza de nuevo",
       {0ms, 0ms, 0ms, 0ms, 60s, 0ms, 0ms},
       {0ms, 0ms, 1s, 2s, 0ms, 0ms, 1s},
       {false, false, true, false, false, false, true}},
  };
  for (const Caso& c : casos) {
    Reanimacion r;
    auto t = Reanimacion::Reloj::time_point{} + 1h;
    milliseconds demora{0};
    for (size_t i = 0; i < c.vidas.size(); ++i) {
      // A life starts once the reload is done, so the previous delay comes before it.
      t += demora + c.vidas[i];
      const auto d = r.muerte(t);
      demora = d.demora;
      EXPECT_EQ(d.demora, c.demoras[i]) << c.nombre << ", muerte " << i;
      if (i < c.avisos.size())
        EXPECT_EQ(d.avisa, c.avisos[i]) << c.nombre << ", muerte " << i;
      else
        EXPECT_FALSE(d.avisa) << c.nombre << ", muerte " << i;
    }
  }
}

}  // namespace
}  // namespace orvesta
