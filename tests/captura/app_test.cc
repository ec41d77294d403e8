#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "app/app.h"
#include "platform/formats/texto.h"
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

// Without a page nothing is called, but what waits for it can be seen.
TEST(Ir, AntesDeLaCargaSoloEsperaElUltimoDestino) {
  App app;
  app.apunta("hola");
  EXPECT_EQ(app.pendiente(), "captura");
  EXPECT_EQ(app.porApuntar(), "hola");
  app.ir("chat");
  EXPECT_EQ(app.pendiente(), "chat");
  EXPECT_EQ(app.porApuntar(), "hola");  // handed over (or dropped) only when the page is ready
}

TEST(Ir, ConLaPaginaListaElTextoSeEntrega) {
  App app;
  app.cargado();
  EXPECT_TRUE(app.lista());
  app.apunta("hola");
  EXPECT_EQ(app.porApuntar(), "");
  EXPECT_FALSE(app.pendiente());
  app.ir("chat");  // chatear() takes no text
  EXPECT_FALSE(app.pendiente());
}

TEST(Ir, ApuntaGuardaLosPrimeros500) {
  App app;
  app.apunta(std::string(600, 'x'));
  EXPECT_EQ(texto::caracteres(app.porApuntar()), 500u);
  EXPECT_EQ(app.pendiente(), "captura");
}

// Every command the page may send has its handler, none left to the default that answers
// nothing.
TEST(Ordenes, NingunaQuedaSinManejador) {
  App app;
  for (std::string_view que : kOrdenes) EXPECT_TRUE(app.despacho().tiene(que)) << que;
}

}  // namespace
}  // namespace orvesta
