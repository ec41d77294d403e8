// "guarda", "exporta", "guardaFoto" and "respalda" when the disk fails under them: each reply
// is an error with the system's text, and every file there was is left as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "bridge/copias_ordenes.h"
#include "bridge/datos_ordenes.h"
#include "bridge/foto_ordenes.h"
#include "platform/formats/base64.h"
#include "store/custodia.h"
#include "store/datos.h"
#include "store/resguardo.h"
#include "tests/archivos/comun.h"
#include "tests/comun/aislado.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/fakes/paneles.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using prueba::escribeArchivo;
using prueba::leeArchivo;

const std::string kAntes = R"({"rev":1,"tareas":["la de siempre"]})";
const fs::path kExportado = "exportado.json";

std::string texto(int errno_) {
  return std::system_error(errno_, std::generic_category()).code().message();
}

// Every regular file under `carpeta` with its bytes, but `salvo`.
std::map<std::string, std::string> contenido(const fs::path& carpeta, const fs::path& salvo = {}) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
    if (!e.is_regular_file() || e.path() == salvo) continue;
    m[fs::relative(e.path(), carpeta).string()] = leeArchivo(e.path());
  }
  return m;
}

// Takes all the free space of the file system at `carpeta`.
bool llena(const fs::path& relleno) {
  const int fd = ::open(relleno.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string trozo(4096, 'r');
  while (::write(fd, trozo.data(), trozo.size()) > 0) {
  }
  const int e = errno;
  ::close(fd);
  return e == ENOSPC;
}

// The four commands, each with text enough that a full disk cannot take it.
struct Orden {
  const char* nombre;
  std::function<Resultado(const Despacho&, PanelesFalsos&)> envia;
};

std::string documento(int rev) {
  return R"({"rev":)" + std::to_string(rev) + R"(,"x":")" + std::string(32 * 1024, 'x') + "\"}";
}

const Orden kOrdenes[] = {
    {"guarda",
     [](const Despacho& d, PanelesFalsos&) {
       return prueba::pide(d, {{"que", "guarda"}, {"json", documento(2)}, {"base", 1}});
     }},
    {"exporta",
     [](const Despacho& d, PanelesFalsos& paneles) {
       prueba::Buzon b;
       b.envia(d, {{"que", "exporta"}, {"json", documento(2)}});
       paneles.responde(Datos::carpeta() / kExportado);
       return b.size() == 1 ? b[0] : Resultado{};
     }},
    {"guardaFoto",
     [](const Despacho& d, PanelesFalsos&) {
       std::string data;
       base64::codifica(std::string(32 * 1024, '\x7f'), data);
       return prueba::pide(d, {{"que", "guardaFoto"}, {"id", "Foto1"}, {"data", data}});
     }},
    {"respalda",
     [](const Despacho& d, PanelesFalsos&) {
       return prueba::pide(d, {{"que", "respalda"}, {"json", documento(2)}});
     }},
};

// The commands wired as the program wires them, on the data folder.
struct Programa {
  Custodia custodia;
  PanelesFalsos paneles;
  Despacho d;
  Programa() {
    ponOrdenesDeDatos(d, custodia);
    ponOrdenesDeCopias(d, paneles, Datos::carpeta());
    ponOrdenesDeFotos(d, Datos::carpeta());
  }
};

// What a user already has: data, a backup, a photo, an earlier export.
void siembra() {
  escribeArchivo(Datos::archivo(), kAntes);
  fs::create_directories(orvesta::copias());
  escribeArchivo(orvesta::copias() / "2024-01-01.json", R"({"rev":0})");
  fs::create_directories(Datos::carpeta() / "fotos");
  escribeArchivo(Datos::carpeta() / "fotos" / "Foto1.jpg", "foto de antes");
  escribeArchivo(Datos::carpeta() / kExportado, "exportado antes");
}

bool esFallo(const Resultado& r, const std::string& error) {
  const bool bien = r.valor && *r.valor == Json{{"ok", false}, {"error", error}};
  if (!bien) std::fprintf(stderr, "reply: %s\n", r.valor ? r.valor->dump().c_str() : "-");
  return bien;
}

class Disco : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::vaciaCarpetaDeDatos();
    fs::create_directories(Datos::carpeta());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Datos::carpeta(), ec);
    fs::create_directories(Datos::carpeta());
  }
};

TEST_F(Disco, LlenoOSoloLectura) {
  enum class Fallo { lleno, soloLectura };
  for (const Fallo fallo : {Fallo::lleno, Fallo::soloLectura}) {
    for (const Orden& orden : kOrdenes) {
      SCOPED_TRACE(std::string(orden.nombre) +
                   (fallo == Fallo::lleno ? " lleno" : " de solo lectura"));
      const auto r = prueba::enTmpfs(Datos::carpeta(), 256 * 1024, [&] {
        siembra();
        const fs::path relleno = Datos::carpeta() / "relleno";
        const auto antes = contenido(Datos::carpeta(), relleno);
        if (fallo == Fallo::lleno) {
          EXIGE(llena(relleno));
        } else {
          EXIGE(prueba::soloLectura(Datos::carpeta()));
        }
        Programa p;
        EXIGE(esFallo(orden.envia(p.d, p.paneles), texto(fallo == Fallo::lleno ? ENOSPC : EROFS)));
        EXIGE(contenido(Datos::carpeta(), relleno) == antes);
        if (fallo == Fallo::soloLectura) return 0;
        // Once there is room the same command succeeds: the failed one left nothing behind.
        EXIGE(::unlink(relleno.c_str()) == 0);
        const Resultado bien = orden.envia(p.d, p.paneles);
        EXIGE(bien.valor && bien.valor->value("ok", false));
        return 0;
      });
      if (!r) GTEST_SKIP() << "no mount namespaces here";
      EXPECT_EQ(*r, 0) << "a check failed in the child: see its message above";
    }
  }
}

TEST_F(Disco, LaCarpetaDeDatosEsUnArchivo) {
  for (const Orden& orden : kOrdenes) {
    if (orden.nombre == std::string("exporta")) continue;  // it writes where the user chose
    SCOPED_TRACE(orden.nombre);
    Programa p;
    fs::remove_all(Datos::carpeta());
    escribeArchivo(Datos::carpeta(), "no es una carpeta");
    const Resultado r = orden.envia(p.d, p.paneles);
    ASSERT_TRUE(r.valor);
    EXPECT_EQ(*r.valor, (Json{{"ok", false}, {"error", texto(ENOTDIR)}}));
    EXPECT_EQ(leeArchivo(Datos::carpeta()), "no es una carpeta");
  }
}

// The day's backup cannot be made: the store fails rather than replace the file unbacked.
TEST_F(Disco, LaCarpetaDeCopiasEsUnArchivo) {
  Programa p;
  escribeArchivo(Datos::archivo(), kAntes);
  escribeArchivo(orvesta::copias(), "no es una carpeta");
  const auto antes = contenido(Datos::carpeta());
  const Resultado r = kOrdenes[0].envia(p.d, p.paneles);
  ASSERT_TRUE(r.valor);
  EXPECT_EQ(*r.valor, (Json{{"ok", false}, {"error", texto(ENOTDIR)}}));
  EXPECT_EQ(contenido(Datos::carpeta()), antes);
  EXPECT_EQ(prueba::nombres(Datos::carpeta()), (std::vector<std::string>{"copias", "datos.json"}));
}

}  // namespace
}  // namespace orvesta
