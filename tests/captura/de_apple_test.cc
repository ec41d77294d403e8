#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "store/datos.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {

namespace fs = std::filesystem;

// The calendar mirror's arrival, before the page is ready: only the file changes.
TEST(DeApple, EscribeElEspejoSinCrearLaCarpeta) {
  App app;
  const fs::path carpeta = Datos::carpeta();
  fs::remove_all(carpeta);

  app.deApple("[]");
  EXPECT_FALSE(fs::exists(carpeta));  // not created here: the write just fails, silently

  fs::create_directories(carpeta);
  app.deApple(R"([{"dia":"2026-12-21"}])");
  EXPECT_EQ(prueba::leeArchivo(Datos::apple()), R"([{"dia":"2026-12-21"}])");
  app.deApple("[]");
  EXPECT_EQ(prueba::leeArchivo(Datos::apple()), "[]");
  // Replaced whole: no temporary file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(carpeta), fs::directory_iterator()), 1);
  fs::remove_all(carpeta);
}

}  // namespace
}  // namespace orvesta
