/*
 * Checks reading a file under a size limit: contents up to the limit come back whole, while one
 * byte more, a folder, a pipe, a device or a missing path is refused with a particular errno.
 * Refusals arrive as std::system_error, which errorDe turns into a number that a table can
 * compare. Files whose claimed size is zero get their own test, because a limit checked only
 * against that size would miss them.
 */
#include "platform/files/archivo.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

// Gives 0 when the read succeeds; an exception of another type passes through and fails the test.
int errorDe(const fs::path& ruta, std::size_t maximo) {
  try {
    archivo::lee(ruta, {.maximo = maximo});
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

TEST(LeeConMaximo, SoloArchivosNormalesYNoMasDeLoDicho) {
  prueba::CarpetaTemporal tmp;
  const fs::path t = tmp.ruta();
  prueba::escribeArchivo(t / "diez", "0123456789");
  prueba::escribeArchivo(t / "vacio", "");
  fs::create_directory(t / "carpeta");
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((t / "tubo").c_str(), 0600), 0);
  fs::create_symlink(t / "diez", t / "enlace");

  EXPECT_EQ(archivo::lee(t / "diez", {.maximo = 10}), "0123456789");
  EXPECT_EQ(archivo::lee(t / "enlace", {.maximo = 100}), "0123456789");
  EXPECT_EQ(archivo::lee(t / "vacio", {.maximo = 0}), "");
  struct Caso {
    const char* nombre;
    std::size_t maximo;
    int error;
  } casos[] = {
      {"diez", 9, EFBIG},
      {"carpeta", 100, EISDIR},
      {"tubo", 100, EINVAL},
      {"falta", 100, ENOENT},
  };
  for (const auto& c : casos) EXPECT_EQ(errorDe(t / c.nombre, c.maximo), c.error) << c.nombre;
  // A device reads forever; it is refused before the first byte.
  EXPECT_EQ(errorDe("/dev/zero", 1 << 20), EINVAL);
}

TEST(LeeConMaximo, UnArchivoQueCreceMientrasSeLeeNoPasaDelLimite) {
  // /proc files claim a size of 0 and then give more: the limit still holds.
  EXPECT_EQ(errorDe("/proc/self/maps", 4), EFBIG);
  EXPECT_FALSE(archivo::lee("/proc/self/maps", {.maximo = 1 << 24}).empty());
}

}  // namespace
}  // namespace orvesta
