#include "platform/time/cambio_hora.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/comun/hora.h"

namespace orvesta {
namespace {

// Runs the main loop for `plazo`, or until `hasta` holds.
template <typename F>
bool giraHasta(F hasta, std::chrono::milliseconds plazo) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!hasta() && std::chrono::steady_clock::now() < fin) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return hasta();
}

// The kernel's own notice, with the real clock: only when asked for by name.
TEST(PuestaDeReloj, AvisaDeCadaPuestaYDeNadaMas) {
  if (!prueba::relojRealPedido()) GTEST_SKIP() << prueba::kSinRelojReal;
  int cambios = 0;
  PuestaDeReloj puesta;
  puesta.alCambiar([&] { ++cambios; });
  giraHasta([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(cambios, 0);
  if (!prueba::poneLaHoraQueEs()) GTEST_SKIP() << "no right to set the clock here";
  ASSERT_TRUE(giraHasta([&] { return cambios == 1; }, std::chrono::seconds(5)));
  // Armed again: the next set is told too, once.
  ASSERT_TRUE(prueba::poneLaHoraQueEs());
  ASSERT_TRUE(giraHasta([&] { return cambios == 2; }, std::chrono::seconds(5)));
  giraHasta([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(cambios, 2);
  // Nobody to tell: the set is taken and nothing runs.
  puesta.alCambiar({});
  ASSERT_TRUE(prueba::poneLaHoraQueEs());
  giraHasta([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(cambios, 2);
}

TEST(PuestaDeReloj, NadaTrasIrse) {
  if (!prueba::relojRealPedido()) GTEST_SKIP() << prueba::kSinRelojReal;
  int cambios = 0;
  auto puesta = std::make_unique<PuestaDeReloj>();
  puesta->alCambiar([&] { ++cambios; });
  puesta.reset();
  if (!prueba::poneLaHoraQueEs()) GTEST_SKIP() << "no right to set the clock here";
  giraHasta([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(cambios, 0);
}

}  // namespace
}  // namespace orvesta
