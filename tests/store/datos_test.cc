#include "store/datos.h"

#include <gtest/gtest.h>

TEST(Datos, NombresDeArchivos) {
  EXPECT_EQ(orvesta::Datos::archivo().filename(), "datos.json");
  EXPECT_EQ(orvesta::Datos::apple().filename(), "calendario.json");
}
