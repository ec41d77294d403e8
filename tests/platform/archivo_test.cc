#include "platform/archivo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/comun/aislado.h"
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

// Both with the rename that refuses to replace and on a file system without it: a free name
// takes the file, a taken one (a file, a folder, a dangling link) leaves everything in place.
int renombraSinPisarEn(const fs::path& carpeta) {
  const fs::path origen = carpeta / "datos.json";
  enum class Hay { nada, archivo, carpeta, enlaceRoto };
  for (bool origenEsCarpeta : {false, true}) {
    for (Hay hay : {Hay::nada, Hay::archivo, Hay::carpeta, Hay::enlaceRoto}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(carpeta)) fs::remove_all(e.path(), ec);
      if (origenEsCarpeta)
        fs::create_directory(origen);
      else
        escribeArchivo(origen, "roto");
      const fs::path destino = carpeta / "dañado.json";
      if (hay == Hay::archivo) escribeArchivo(destino, "antes");
      if (hay == Hay::carpeta) fs::create_directory(destino);
      if (hay == Hay::enlaceRoto) fs::create_symlink("no-existe", destino);
      const bool movido = archivo::renombraSinPisar(origen, destino);
      EXIGE(movido == (hay == Hay::nada));
      EXIGE(fs::exists(fs::symlink_status(origen)) == !movido);
      if (movido)
        EXIGE(origenEsCarpeta ? fs::is_directory(destino) : leeArchivo(destino) == "roto");
      if (hay == Hay::archivo) EXIGE(leeArchivo(destino) == "antes");
      if (hay == Hay::enlaceRoto) EXIGE(fs::is_symlink(destino));
    }
  }
  try {
    archivo::renombraSinPisar(carpeta / "no-existe", carpeta / "otro");
    return __LINE__;
  } catch (const std::system_error& e) {
    EXIGE(e.code().value() == ENOENT);
  }
  return 0;
}

TEST(RenombraSinPisar, NuncaReemplazaNada) {
  CarpetaTemporal t;
  EXPECT_EQ(renombraSinPisarEn(t.ruta()), 0) << "see the failed check above";
}

TEST(RenombraSinPisar, SinElRenombradoQueNoPisa) {
  CarpetaTemporal t;
  auto r = prueba::sinRenameat2([&] {
    // The filter works: the rename that refuses to replace is refused itself.
    EXIGE(::renameat2(AT_FDCWD, "/no-existe", AT_FDCWD, "/tampoco", RENAME_NOREPLACE) != 0 &&
          errno == EINVAL);
    return renombraSinPisarEn(t.ruta());
  });
  if (!r) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_EQ(*r, 0) << "a check failed in the child: see its message above";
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
