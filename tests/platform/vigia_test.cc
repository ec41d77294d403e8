#include "platform/files/vigia.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/archivo.h"
#include "platform/glib/demora.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the main loop until `hecho` or a generous deadline.
template <typename F>
bool giraHasta(F hecho, std::chrono::milliseconds plazo = 5s) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!hecho() && std::chrono::steady_clock::now() < fin)
    g_main_context_iteration(nullptr, FALSE) || (g_usleep(1000), true);
  return hecho();
}

// Spins the loop for a while, to see that nothing arrives.
void gira(std::chrono::milliseconds cuanto) {
  giraHasta([] { return false; }, cuanto);
}

TEST(Vigia, VeLasEntradasNoLasEscrituras) {
  prueba::CarpetaTemporal carpeta, otra;
  const fs::path datos = carpeta.ruta() / "datos.json";
  prueba::escribeArchivo(datos, "{}");
  int avisos = 0;
  Vigia vigia(carpeta.ruta(), [&] { ++avisos; });
  ASSERT_TRUE(vigia.activo());

  // Written in place: the folder's entries do not change.
  {
    int fd = ::open(datos.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "{\"rev\":1}", 9), 9);
    ::close(fd);
  }
  gira(200ms);
  EXPECT_EQ(avisos, 0);

  struct Caso {
    const char* que;
    std::function<void()> haz;
  };
  const Caso casos[] = {
      {"reemplazo atómico", [&] { archivo::escribeAtomico(datos, "{\"rev\":2}"); }},
      {"otro archivo", [&] { prueba::escribeArchivo(carpeta.ruta() / "calendario.json", "[]"); }},
      {"borrado", [&] { fs::remove(carpeta.ruta() / "calendario.json"); }},
      {"subcarpeta", [&] { fs::create_directory(carpeta.ruta() / "copias"); }},
      {"otro reemplazo", [&] { archivo::escribeAtomico(datos, "{\"rev\":3}"); }},
      // As a sync tool does: written elsewhere, then moved in over the file.
      {"traído de otra carpeta",
       [&] {
         prueba::escribeArchivo(otra.ruta() / "datos.json", "{\"rev\":4}");
         fs::rename(otra.ruta() / "datos.json", datos);
       }},
      {"llevado a otra carpeta", [&] { fs::rename(datos, otra.ruta() / "datos.json"); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const int antes = avisos;
    c.haz();
    EXPECT_TRUE(giraHasta([&] { return avisos > antes; }));
  }
  // Inside a sub-folder is not an entry of the folder.
  const int antes = avisos;
  prueba::escribeArchivo(carpeta.ruta() / "copias" / "x.json", "{}");
  gira(200ms);
  EXPECT_EQ(avisos, antes);
}

// A second folder, watched the same way and replaced by the next one given: the entries of
// the folder of a link's target, which a sync tool replaces there.
TEST(Vigia, SigueOtraCarpeta) {
  prueba::CarpetaTemporal carpeta, otra, tercera;
  int avisos = 0;
  Vigia vigia(carpeta.ruta(), [&] { ++avisos; });
  ASSERT_TRUE(vigia.activo());
  const auto llega = [&](const fs::path& donde) {
    const int antes = avisos;
    archivo::escribeAtomico(donde / "datos.json", "{}");
    return giraHasta([&] { return avisos > antes; }, 5s);
  };
  const auto noLlega = [&](const fs::path& donde) {
    const int antes = avisos;
    archivo::escribeAtomico(donde / "datos.json", "{}");
    gira(200ms);
    return avisos == antes;
  };
  vigia.sigue(otra.ruta());
  EXPECT_TRUE(llega(otra.ruta()));
  vigia.sigue(otra.ruta());  // again: still watched, once
  EXPECT_TRUE(llega(otra.ruta()));
  EXPECT_TRUE(llega(carpeta.ruta()));

  vigia.sigue(tercera.ruta());
  EXPECT_TRUE(noLlega(otra.ruta()));
  EXPECT_TRUE(llega(tercera.ruta()));

  // The first folder given again, and then none: the first is still watched.
  vigia.sigue(carpeta.ruta());
  EXPECT_TRUE(noLlega(tercera.ruta()));
  vigia.sigue({});
  EXPECT_TRUE(llega(carpeta.ruta()));

  // A folder removed and made again is watched again when given again.
  const fs::path nueva = otra.ruta() / "nube";
  fs::create_directory(nueva);
  vigia.sigue(nueva);
  fs::remove_all(nueva);
  fs::create_directory(nueva);
  vigia.sigue(nueva);
  EXPECT_TRUE(llega(nueva));
  vigia.sigue(carpeta.ruta() / "no-existe");
  EXPECT_TRUE(noLlega(nueva));
  EXPECT_TRUE(llega(carpeta.ruta()));
}

TEST(Vigia, SinCarpetaNoHayVigia) {
  prueba::CarpetaTemporal carpeta;
  Vigia vigia(carpeta.ruta() / "no-existe", [] {});
  EXPECT_FALSE(vigia.activo());
  prueba::escribeArchivo(carpeta.ruta() / "archivo", "x");
  Vigia sobreArchivo(carpeta.ruta() / "archivo", [] {});
  EXPECT_FALSE(sobreArchivo.activo());
}

TEST(Demora, CadaPeticionAplazaLaAnterior) {
  using Reloj = std::chrono::steady_clock;
  Demora demora;
  int veces = 0;
  Reloj::time_point cuando{};
  const auto pide = [&] {
    demora.pide(600ms, [&] {
      ++veces;
      cuando = Reloj::now();
    });
  };
  pide();
  gira(200ms);
  pide();
  gira(200ms);
  const auto tercera = Reloj::now();
  pide();
  ASSERT_TRUE(giraHasta([&] { return veces > 0; }, 3s));
  gira(300ms);
  EXPECT_EQ(veces, 1);
  EXPECT_GE(cuando - tercera, 590ms);
  EXPECT_FALSE(demora.pendiente());
}

TEST(Demora, CanceladaNoCorre) {
  int veces = 0;
  {
    Demora demora;
    demora.pide(50ms, [&] { ++veces; });
    demora.cancela();
    EXPECT_FALSE(demora.pendiente());
    demora.pide(50ms, [&] { ++veces; });
  }  // destroyed before it ran
  gira(200ms);
  EXPECT_EQ(veces, 0);
}

TEST(Demora, ElTrabajoPuedePedirseOtraVez) {
  Demora demora;
  int veces = 0;
  std::function<void()> trabajo = [&] {
    if (++veces < 3) demora.pide(10ms, trabajo);
  };
  demora.pide(10ms, trabajo);
  EXPECT_TRUE(giraHasta([&] { return veces == 3; }));
}

}  // namespace
}  // namespace orvesta
