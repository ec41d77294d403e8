#include <stdlib.h>

#include <gtest/gtest.h>

#include "store/datos.h"
#include "tests/comun/carpeta_temporal.h"

// Every unit test program works in a data folder of its own, set before anything resolves it,
// and keeps what GLib, GTK and WebKit store for a user (caches, recent files) apart from the
// home of whoever runs it.
int main(int argc, char** argv) {
  orvesta::prueba::CarpetaTemporal carpeta;
  const auto datos = carpeta.ruta() / "Orvesta";
  ::setenv("TOVEL_DATOS", datos.c_str(), 1);
  orvesta::prueba::apartaCasa(carpeta.ruta() / "casa");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
