// The shipped logic core, run by the host's own script context, gives summaries that the host's
// decoder takes whole, for every document of the core's test table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "store/nucleo.h"

namespace orvesta {
namespace {

TEST(ResumenDelNucleo, CadaDocumentoDeLaTablaSeDecodifica) {
  std::ifstream casos(ORVESTA_CASOS_NUCLEO);
  ASSERT_TRUE(casos) << "no están los casos: " << ORVESTA_CASOS_NUCLEO;
  std::string linea;
  int vistos = 0;
  while (std::getline(casos, linea)) {
    const auto caso = nlohmann::json::parse(linea);
    const std::string nombre = caso[0], datos = caso[1], apple = caso[3];
    const double ahora = caso[2];
    SCOPED_TRACE(nombre);
    const auto texto = Datos::nucleo("resumen", {datos, ahora, apple});
    ASSERT_TRUE(texto.has_value());
    const auto r = decodificaResumen(*texto);
    ASSERT_TRUE(r.has_value()) << *texto;
    EXPECT_EQ(r->fecha.size(), 10u);
    ++vistos;
  }
  EXPECT_GT(vistos, 0);
}

TEST(ResumenDelNucleo, LaSemanaCompletaLlegaConSusRegistros) {
  std::ifstream casos(ORVESTA_CASOS_NUCLEO);
  std::string linea;
  while (std::getline(casos, linea)) {
    const auto caso = nlohmann::json::parse(linea);
    if (caso[0] != "una semana completa") continue;
    const auto r = decodificaResumen(
        *Datos::nucleo("resumen", {std::string(caso[1]), double(caso[2]), std::string(caso[3])}));
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->eventos.size(), 4u);
    EXPECT_EQ(r->eventos[1].tipo, "apple");
    EXPECT_EQ(r->tareas.front().id, "t3");
    EXPECT_TRUE(r->tareas.front().atrasada);
    ASSERT_TRUE(r->crono.has_value());
    EXPECT_EQ(r->crono->id, "c2");
    ASSERT_TRUE(r->siguiente.has_value());
    EXPECT_EQ(r->habitos.front().racha, 3);
    EXPECT_EQ(r->gym.semana.size(), 7u);
    EXPECT_EQ(r->avisos.size(), 2u);
    return;
  }
  FAIL() << "no está la semana completa";
}

// The tray's click goes through the host's toggle call and comes back as a document.
TEST(ResumenDelNucleo, AlternaDevuelveUnDocumento) {
  const auto nuevo = Datos::nucleo(
      "alterna", {std::string(R"({"rev":4,"tareas":[{"id":"a","t":"x","hecha":false}]})"),
                  std::string("tarea"), std::string("a"), 1714986000000.0});
  ASSERT_TRUE(nuevo.has_value());
  const auto d = nlohmann::json::parse(*nuevo);
  EXPECT_EQ(d["rev"], 5);
  EXPECT_EQ(d["tareas"][0]["hecha"], true);
}

}  // namespace
}  // namespace orvesta
