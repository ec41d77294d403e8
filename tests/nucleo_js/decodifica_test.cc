// The shipped logic core, run by the host's own script context, gives summaries that the host's
// decoder takes whole, for every document of the core's test table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/formats/json.h"
#include "store/documento.h"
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

// A document as deep as the store takes reaches the core whole, and the core's toggle gives back
// a document the store takes too; one a level deeper the store refuses before the core sees it.
TEST(ResumenDelNucleo, HastaLaProfundidadQueTomaLaCustodia) {
  for (const std::string fondo : {"0", ""}) {
    SCOPED_TRACE(fondo);
    const auto documento = [&](std::size_t profundidad) {
      return R"({"rev":4,"tareas":[{"id":"a","t":"x","hecha":false}],"x":)" +
             std::string(profundidad - 1, '[') + fondo + std::string(profundidad - 1, ']') + "}";
    };
    const std::string hondo = documento(kProfundidad);
    ASSERT_EQ(rev(hondo), 4);
    EXPECT_EQ(rev(documento(kProfundidad + 1)), std::nullopt);

    const auto nuevo =
        Datos::nucleo("alterna", {hondo, std::string("tarea"), std::string("a"), 1714986000000.0});
    ASSERT_TRUE(nuevo.has_value());
    EXPECT_EQ(rev(*nuevo), 5);
    const auto d = nlohmann::json::parse(*nuevo);
    EXPECT_EQ(d["tareas"][0]["hecha"], true);
    EXPECT_EQ(d["x"], nlohmann::json::parse(hondo)["x"]);  // every level kept

    const auto resumen = Datos::nucleo("resumen", {hondo, 1714986000000.0, std::string("[]")});
    ASSERT_TRUE(resumen.has_value());
    EXPECT_TRUE(decodificaResumen(*resumen).has_value());
  }
}

}  // namespace
}  // namespace orvesta
