#include "platform/files/nombre.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/formats/texto.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

TEST(Limpio, NombresDeLaGente) {
  const std::string pulgar = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";  // thumbs up, skin tone
  const std::string acento = "\xcc\x81";                          // combining acute
  const std::string diez = "abcdefghij";
  std::string ciento20;
  for (int i = 0; i < 12; ++i) ciento20 += diez;
  struct Caso {
    std::string nombre;
    std::string esperado;
  } casos[] = {
      {"  .Mi/Proyecto: 2024.  ", "Mi-Proyecto- 2024"},
      {"", ""},
      {" . . ..  ", ""},
      {"..", ""},
      {"a\\b\nc\td", "a-b-c-d"},
      {"a\r\nb", "a\r\nb"},  // CRLF is one character, and not a line feed
      {"a\rb", "a\rb"},
      {"../../etc", "-..-etc"},
      {"a" + std::string(1, '\0') + "b", "a-b"},
      {pulgar + " hola " + pulgar, pulgar + " hola " + pulgar},
      {"e" + acento + "s", "e" + acento + "s"},
      // A slash that carries an accent is still a slash for the file system.
      {"a/" + acento + "b", "a-b"},
      {"/" + acento + ".." + "/" + acento + "etc", "-..-etc"},
      {ciento20, ciento20.substr(0, 90)},
      {std::string(89, 'x') + " .y", std::string(89, 'x')},
      {"  " + std::string(95, 'z'), std::string(88, 'z')},
  };
  for (const auto& c : casos) EXPECT_EQ(limpio(c.nombre), c.esperado) << c.nombre;
}

TEST(Limpio, CuentaCaracteresNoBytes) {
  std::string emojis, crlf;
  for (int i = 0; i < 100; ++i) emojis += "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";
  for (int i = 0; i < 100; ++i) crlf += "\r\n";
  EXPECT_EQ(texto::caracteres(limpio(emojis)), 90u);
  EXPECT_EQ(limpio(emojis).size(), 90u * 8);
  EXPECT_EQ(limpio(crlf).size(), 180u);
}

class EsCarpeta : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(raiz() / "carpeta");
    fs::create_directory(raiz() / "Cosa.APP");
    fs::create_directory(raiz() / "x.app");
    prueba::escribeArchivo(raiz() / "archivo", "hola");
    fs::create_directory_symlink(raiz() / "carpeta", raiz() / "enlace");
    fs::create_symlink(raiz() / "archivo", raiz() / "enlaceArchivo");
    fs::create_directory_symlink(raiz() / "nada", raiz() / "roto");
  }
  const fs::path& raiz() const { return tmp_.ruta(); }

 private:
  prueba::CarpetaTemporal tmp_;
};

TEST_F(EsCarpeta, SoloCarpetasDeVerdad) {
  const std::string r = raiz().string();
  struct Caso {
    std::string ruta;
    bool esperado;
  } casos[] = {
      {r + "/carpeta", true},
      {r + "/carpeta/", true},
      {r + "/enlace", true},  // a link to a folder is a folder
      {"/", true},
      {r + "/Cosa.APP", false},
      {r + "/x.app", false},
      {r + "/archivo", false},
      {r + "/enlaceArchivo", false},
      {r + "/roto", false},
      {r + "/falta", false},
      {"", false},
      {"carpeta", false},
      {"./carpeta", false},
      {std::string(r + "/carpeta") + '\0' + "x", false},
  };
  for (const auto& c : casos) EXPECT_EQ(esCarpeta(c.ruta), c.esperado) << c.ruta;

  // Relative paths are refused even where they would name a folder.
  const fs::path antes = fs::current_path();
  fs::current_path(raiz());
  EXPECT_FALSE(esCarpeta("carpeta"));
  fs::current_path(antes);
}

}  // namespace
}  // namespace orvesta
