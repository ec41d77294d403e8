// The host without a usable script: none at all, or one that is not UTF-8.
#include <chrono>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "store/datos.h"
#include "store/nucleo.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

class SinNucleo : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::vaciaCarpetaDeDatos();
    fs::create_directories(Datos::carpeta());
    prueba::vaciaRegistro();
  }
  void TearDown() override { EXPECT_EQ(prueba::registro(), std::vector<prueba::Linea>{}); }
};

TEST_F(SinNucleo, NingunaLlamadaResponde) {
  EXPECT_EQ(Datos::nucleo("eco", {"x", 1.0}), std::nullopt);
  EXPECT_EQ(Datos::resumen(R"({"rev":1})", std::chrono::system_clock::now()), std::nullopt);
  prueba::escribeArchivo(Datos::archivo(), R"({"rev":1})");
  EXPECT_EQ(resumen(), std::nullopt);
}

TEST_F(SinNucleo, AlternaNoEscribeNadaNiLanzaConUnArchivoLegible) {
  const std::string datos = R"({"rev": 1, "tareas": []})";
  prueba::escribeArchivo(Datos::archivo(), datos);
  const auto antes = fs::last_write_time(Datos::archivo());
  EXPECT_NO_THROW(Datos::alterna("tarea", "t-1"));
  EXPECT_EQ(prueba::leeArchivo(Datos::archivo()), datos);
  EXPECT_EQ(fs::last_write_time(Datos::archivo()), antes);
}

TEST_F(SinNucleo, AlternaLanzaConUnArchivoIlegible) {
  EXPECT_THROW(Datos::alterna("tarea", "t-1"), std::system_error);
  EXPECT_FALSE(fs::exists(Datos::archivo()));
}

TEST_F(SinNucleo, UnGuionQueLlegaDespuesNoSeLee) {
  EXPECT_EQ(Datos::nucleo("eco", {}), std::nullopt);
  prueba::escribeArchivo(prueba::recursosDePrueba() / "nucleo.js",
                         "var N = { eco: function () { return 'tarde'; } };");
  EXPECT_EQ(Datos::nucleo("eco", {}), std::nullopt);
}

}  // namespace
}  // namespace orvesta
