#include "platform/archivo.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using prueba::CarpetaTemporal;
using prueba::escribeArchivo;
using prueba::leeArchivo;
using prueba::nombres;

ino_t inodo(const fs::path& ruta) {
  struct stat st {};
  ::stat(ruta.c_str(), &st);
  return st.st_ino;
}

TEST(EscribeAtomico, ReemplazaConUnArchivoNuevo) {
  CarpetaTemporal t;
  const fs::path destino = t.ruta() / "datos.json";
  archivo::escribeAtomico(destino, "uno");
  const ino_t antes = inodo(destino);
  archivo::escribeAtomico(destino, "dos");
  EXPECT_EQ(leeArchivo(destino), "dos");
  EXPECT_NE(inodo(destino), antes);  // a new identity, as the folder watcher expects
  archivo::escribeAtomico(destino, "");
  EXPECT_EQ(leeArchivo(destino), "");
  EXPECT_EQ(nombres(t.ruta()), std::vector<std::string>{"datos.json"});
}

TEST(EscribeAtomico, UnFalloNoDejaNadaDetras) {
  CarpetaTemporal t;
  // The target is a non-empty folder: everything works up to the rename, which fails.
  fs::create_directories(t.ruta() / "datos.json" / "dentro");
  EXPECT_THROW(archivo::escribeAtomico(t.ruta() / "datos.json", "x"), std::system_error);
  EXPECT_EQ(nombres(t.ruta()), std::vector<std::string>{"datos.json"});
  EXPECT_TRUE(fs::is_directory(t.ruta() / "datos.json" / "dentro"));

  try {
    archivo::escribeAtomico(t.ruta() / "no-existe" / "datos.json", "x");
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
    EXPECT_FALSE(archivo::descripcion(e).empty());
  }
}

TEST(EscribeAtomico, UnLectorNuncaVeUnArchivoAMedias) {
  CarpetaTemporal t;
  const fs::path destino = t.ruta() / "datos.json";
  const std::string a(300000, 'a'), b(200000, 'b');
  archivo::escribeAtomico(destino, a);
  std::atomic<bool> fin{false};
  std::atomic<int> malas{0}, lecturas{0};
  std::thread lector([&] {
    while (!fin) {
      std::string leido = archivo::leeTodo(destino);
      if (leido != a && leido != b) ++malas;
      ++lecturas;
    }
  });
  for (int i = 0; i < 60; ++i) archivo::escribeAtomico(destino, i % 2 ? a : b);
  fin = true;
  lector.join();
  EXPECT_EQ(malas, 0);
  EXPECT_GT(lecturas, 0);
}

// An in-place write right after the replacement must move the identity, even within the tick
// of the kernel's clock that stamped the replacement.
TEST(EscribeAtomico, LaHoraAtrasadaDelataCualquierEscrituraPosterior) {
  CarpetaTemporal t;
  const fs::path destino = t.ruta() / "datos.json";
  timespec antes{};
  ::clock_gettime(CLOCK_REALTIME, &antes);
  const archivo::Identidad escrita =
      archivo::escribeAtomico(destino, "uno", archivo::Hora::atrasada);
  EXPECT_LE(escrita.modificado, (std::int64_t(antes.tv_sec) - 1) * 1000000000);
  EXPECT_EQ(archivo::identidad(destino), escrita);

  escribeArchivo(destino, "dos");
  const auto despues = archivo::identidad(destino);
  ASSERT_TRUE(despues);
  EXPECT_EQ(despues->nodo, escrita.nodo);
  EXPECT_EQ(despues->tamano, escrita.tamano);
  EXPECT_GT(despues->modificado, escrita.modificado);
}

TEST(Temporales, NombresReconocidos) {
  struct Caso {
    const char* nombre;
    bool temporal;
  } casos[] = {
      {".datos.json.Ab12Cd.tmp", true},
      {".calendario.json.000000.tmp", true},
      {"datos.json", false},
      {"datos.json.Ab12Cd.tmp", false},   // not hidden: not one of ours
      {".datos.json.Ab1-Cd.tmp", false},  // not six letters or digits
      {".datos.json.Ab12C.tmp", false},
      {".datos.json.Ab12Cd.json", false},
      {"2024-05-01.json", false},
  };
  for (const auto& c : casos) EXPECT_EQ(archivo::esTemporal(c.nombre), c.temporal) << c.nombre;
}

TEST(Temporales, LimpiaSoloLosSuyos) {
  CarpetaTemporal t;
  for (const char* n : {".datos.json.Ab12Cd.tmp", "datos.json", ".oculto", "notas.tmp"})
    escribeArchivo(t.ruta() / n, "x");
  archivo::limpiaTemporales(t.ruta());
  EXPECT_EQ(nombres(t.ruta()), (std::vector<std::string>{".oculto", "datos.json", "notas.tmp"}));
}

TEST(CreaCarpetas, CreaLasQueFaltanConElModoDado) {
  CarpetaTemporal t;
  const mode_t mascara = ::umask(0077);
  archivo::creaCarpetas(t.ruta() / "a" / "b", 0750);
  ::umask(mascara);
  struct stat st {};
  ::stat((t.ruta() / "a" / "b").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0750u);  // exactly, whatever the umask
  ::stat((t.ruta() / "a").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  escribeArchivo(t.ruta() / "archivo", "x");
  EXPECT_THROW(archivo::creaCarpetas(t.ruta() / "archivo" / "c", 0700), std::system_error);
}

}  // namespace
}  // namespace orvesta
