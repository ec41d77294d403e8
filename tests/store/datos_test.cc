#include "store/datos.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/files/archivo.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using prueba::CarpetaTemporal;
using prueba::escribeArchivo;
using prueba::leeArchivo;

mode_t permisos(const fs::path& ruta) {
  struct stat st {};
  EXPECT_EQ(::stat(ruta.c_str(), &st), 0) << ruta;
  return st.st_mode & 07777;
}

TEST(Datos, CarpetaSegunElEntorno) {
  struct Caso {
    const char* tovel;
    const char* xdg;
    const char* esperada;
  } casos[] = {
      {"/tmp/otra", "/x/datos", "/tmp/otra"},  // TOVEL_DATOS wins, as given
      {"relativa/", nullptr, "relativa/"},     // nothing appended, not checked
      {"", "/x/datos", "."},                   // set but empty: the current folder
      {nullptr, "/x/datos", "/x/datos/Orvesta"},
      {nullptr, nullptr, "/home/ana/.local/share/Orvesta"},
      {nullptr, "", "/home/ana/.local/share/Orvesta"},
      {nullptr, "rel/datos", "/home/ana/.local/share/Orvesta"},  // relative XDG is ignored
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Datos::resuelveCarpeta(c.tovel, c.xdg, "/home/ana"), fs::path(c.esperada))
        << (c.tovel ? c.tovel : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

TEST(Datos, ArchivosDirectamenteEnLaCarpeta) {
  EXPECT_EQ(Datos::archivo(), Datos::carpeta() / "datos.json");
  EXPECT_EQ(Datos::apple(), Datos::carpeta() / "calendario.json");
}

TEST(Datos, MudaSoloConLaAntiguaSola) {
  CarpetaTemporal t;
  const fs::path nueva = t.ruta() / "Orvesta", antigua = t.ruta() / "Tovel";

  // Only the old folder: it moves, with everything in it.
  fs::create_directories(antigua / "copias");
  escribeArchivo(antigua / "datos.json", R"({"rev":1})");
  escribeArchivo(antigua / "calendario.json", "[]");
  Datos::muda(nueva, false);
  EXPECT_FALSE(fs::exists(antigua));
  EXPECT_EQ(leeArchivo(nueva / "datos.json"), R"({"rev":1})");
  EXPECT_TRUE(fs::exists(nueva / "calendario.json"));
  EXPECT_TRUE(fs::is_directory(nueva / "copias"));

  // Both present: nothing moves and the old one is left alone.
  fs::create_directories(antigua);
  escribeArchivo(antigua / "datos.json", R"({"rev":7})");
  Datos::muda(nueva, false);
  EXPECT_EQ(leeArchivo(antigua / "datos.json"), R"({"rev":7})");
  EXPECT_EQ(leeArchivo(nueva / "datos.json"), R"({"rev":1})");

  // With TOVEL_DATOS set nothing moves, even when only the old folder exists.
  fs::remove_all(nueva);
  Datos::muda(nueva, true);
  EXPECT_TRUE(fs::exists(antigua));
  EXPECT_FALSE(fs::exists(nueva));
}

TEST(Datos, MudaNadaQueMover) {
  CarpetaTemporal t;
  Datos::muda(t.ruta() / "Orvesta", false);
  EXPECT_FALSE(fs::exists(t.ruta() / "Orvesta"));
}

class DatosEnCarpeta : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(Datos::carpeta(), ec);
  }
};

TEST_F(DatosEnCarpeta, LeeSinCarpetaFalla) { EXPECT_THROW(Datos::lee(), std::system_error); }

TEST_F(DatosEnCarpeta, EscribeCreaLaCarpetaPrivada) {
  Datos::escribe(R"({"rev":1})");
  EXPECT_EQ(permisos(Datos::carpeta()), 0700);
  EXPECT_EQ(Datos::lee(), R"({"rev":1})");
}

TEST_F(DatosEnCarpeta, EscribeRespetaUnaCarpetaQueYaExiste) {
  fs::create_directories(Datos::carpeta());
  ::chmod(Datos::carpeta().c_str(), 0750);
  Datos::escribe("{}");
  EXPECT_EQ(permisos(Datos::carpeta()), 0750);
}

TEST_F(DatosEnCarpeta, LeeRechazaBytesQueNoSonUtf8) {
  fs::create_directories(Datos::carpeta());
  escribeArchivo(Datos::archivo(), "{\"rev\":1,\"t\":\"\xff\xfe\"}");
  try {
    Datos::lee();
    FAIL() << "lee() aceptó bytes que no son UTF-8";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EILSEQ);
  }
}

}  // namespace
}  // namespace orvesta
