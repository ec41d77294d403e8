#include <stdlib.h>

#include <gtest/gtest.h>

#include "store/datos.h"
#include "tests/comun/carpeta_temporal.h"

// Every unit test program works in a data folder of its own, set before anything resolves it.
int main(int argc, char** argv) {
  orvesta::prueba::CarpetaTemporal carpeta;
  const auto datos = carpeta.ruta() / "Orvesta";
  ::setenv("TOVEL_DATOS", datos.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
