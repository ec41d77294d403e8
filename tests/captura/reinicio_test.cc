/*
 * Checks what Reinicio::siguiente decides for the next start: its arguments, how long to wait, and
 * the count to hand on. The count travels as text from one call to the next, with null standing
 * for a first death.
 */
#include "app/reinicio.h"

#include <gtest/gtest.h>

namespace orvesta {
namespace {

using std::chrono::seconds;
using Args = std::vector<std::string>;

TEST(Reinicio, LosArgumentosDejanLaVentanaComoEstaba) {
  const struct {
    Args antes;
    bool oculta;
    Args despues;
  } casos[] = {
      {{"orvesta"}, false, {"orvesta"}},
      {{"orvesta"}, true, {"orvesta", "--inicio-sesion"}},
      {{"orvesta", "--inicio-sesion"}, false, {"orvesta"}},  // shown since
      {{"orvesta", "--inicio-sesion"}, true, {"orvesta", "--inicio-sesion"}},
  };
  // The flag follows oculta alone: it is added when missing, removed when the window is shown, and
  // not repeated when already there.
  for (const auto& c : casos)
    EXPECT_EQ(Reinicio::siguiente(c.antes, c.oculta, nullptr, seconds(1000)).argv, c.despues)
        << c.antes.size() << " " << c.oculta;
}

// Deaths one after another, each `vida` after the start before it: the wait before each start.
TEST(Reinicio, EsperaCadaVezMasSoloSiMuereAlEmpezar) {
  const struct {
    const char* que;
    std::vector<long> vidas;
    std::vector<long> esperas;
  } casos[] = {
      {"dos seguidas: al instante", {0, 5}, {0, 0}},
      {"tres seguidas: espera, y cada vez el doble", {0, 5, 5, 0, 0, 0}, {0, 0, 1, 2, 4, 8}},
      {"no más de cinco minutos",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300}},
      {"la que vive un minuto empieza de nuevo", {0, 0, 0, 60, 0, 0}, {0, 0, 1, 0, 0, 1}},
  };
  for (const auto& c : casos) {
    std::string cuenta;
    long ahora = 10000;
    for (size_t i = 0; i < c.vidas.size(); ++i) {
      // With lives 0, 5, 5, 0 the deaths fall at 10000, 10005, 10010 and, after a wait of 1 s,
      // 10011, which then waits 2 s.
      ahora += c.vidas[i];
      const auto s = Reinicio::siguiente({"orvesta"}, false,
                                         cuenta.empty() ? nullptr : cuenta.c_str(), seconds(ahora));
      EXPECT_EQ(s.espera, seconds(c.esperas[i])) << c.que << ", muerte " << i;
      ahora += s.espera.count();
      // Feeding this text back is what makes the waits grow; each case starts with it empty, so no
      // count leaks between cases.
      cuenta = s.cuenta;
    }
  }
  // A variable that does not read as ours counts as none.
  EXPECT_EQ(Reinicio::siguiente({"orvesta"}, false, "raro", seconds(5)).espera, seconds(0));
}

}  // namespace
}  // namespace orvesta
