#include "bridge/carpeta_ordenes.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/archivos/comun.h"
#include "tests/comun/aislado.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/fakes/ajuste.h"
#include "tests/fakes/escritorio.h"
#include "tests/fakes/paneles.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using prueba::Buzon;
using prueba::pide;
using prueba::valor;

const std::vector<std::string> kSubcarpetas = {"01 Bruto", "02 Audio", "03 Proyecto", "04 Export",
                                               "05 Documentos"};

class Carpeta : public ::testing::Test {
 protected:
  Carpeta() {
    ponOrdenesDeCarpeta(d, paneles, escritorio, base,
                        [this](const std::string& t) { avisos.push_back(t); });
    fs::create_directory(proyectos());
  }
  fs::path proyectos() const { return tmp.ruta() / "Proyectos"; }
  Json carpeta(const Json& ruta, const Json& nombre) {
    return {{"que", "carpeta"}, {"ruta", ruta}, {"nombre", nombre}};
  }

  prueba::CarpetaTemporal tmp;
  PanelesFalsos paneles;
  EscritorioFalso escritorio;
  AjusteFalso base;
  std::vector<std::string> avisos;  // what the page's notice was told
  Despacho d;
};

// The folder is there (or made) and answered as always; that no program opened it is said in
// the page's notice, once per click.
TEST_F(Carpeta, SinProgramaQueLaAbraLoDice) {
  escritorio.acepta = false;
  base.valor = proyectos().string();
  fs::create_directory(tmp.ruta() / "mio");
  const std::string hecho = (proyectos() / "Disco").string();
  EXPECT_EQ(pide(d, carpeta((tmp.ruta() / "mio").string(), "x")),
            valor({{"ruta", (tmp.ruta() / "mio").string()}}));
  EXPECT_EQ(pide(d, carpeta("", "Disco")), valor({{"ruta", hecho}}));
  const std::string aviso =
      "La carpeta está lista, pero el escritorio no tiene un programa para abrirla.";
  EXPECT_EQ(avisos, (std::vector<std::string>{aviso, aviso}));
  escritorio.acepta = true;
  EXPECT_EQ(pide(d, carpeta("", "Disco")), valor({{"ruta", hecho}}));
  EXPECT_EQ(avisos.size(), 2u);
}

TEST_F(Carpeta, UnaRutaValidaSeAbreTalCual) {
  fs::create_directory(tmp.ruta() / "mio");
  fs::create_directory_symlink(tmp.ruta() / "mio", tmp.ruta() / "enlace");
  for (const std::string& ruta : {(tmp.ruta() / "mio").string(), (tmp.ruta() / "mio/").string(),
                                  (tmp.ruta() / "enlace").string()}) {
    escritorio.carpetas.clear();
    EXPECT_EQ(pide(d, carpeta(ruta, "Otro")), valor({{"ruta", ruta}})) << ruta;
    EXPECT_EQ(escritorio.carpetas, std::vector<fs::path>{ruta});
  }
  // Nothing was made: not even the sub-folders of the folder that was opened.
  EXPECT_EQ(prueba::nombres(tmp.ruta() / "mio"), std::vector<std::string>{});
  EXPECT_TRUE(paneles.abiertos.empty());
}

TEST_F(Carpeta, UnaRutaQueNoValeHaceElProyecto) {
  base.valor = proyectos().string();
  fs::create_directory(tmp.ruta() / "Cosa.APP");
  prueba::escribeArchivo(tmp.ruta() / "archivo", "x");
  const Json rutas[] = {"",
                        "Proyectos",
                        "./Proyectos",
                        (tmp.ruta() / "Cosa.APP").string(),
                        (tmp.ruta() / "archivo").string(),
                        (tmp.ruta() / "falta").string(),
                        42};
  const std::string hecho = (proyectos() / "Disco").string();
  for (const Json& ruta : rutas) {
    escritorio.carpetas.clear();
    EXPECT_EQ(pide(d, carpeta(ruta, "Disco")), valor({{"ruta", hecho}})) << ruta;
    EXPECT_EQ(escritorio.carpetas, std::vector<fs::path>{hecho});
  }
  EXPECT_EQ(prueba::nombres(proyectos() / "Disco"), kSubcarpetas);
  EXPECT_FALSE(fs::exists(tmp.ruta() / "falta"));
  EXPECT_EQ(prueba::nombres(tmp.ruta() / "Cosa.APP"), std::vector<std::string>{});
  EXPECT_EQ(base.puestos, 0);
}

TEST_F(Carpeta, ElNombreDelProyectoNoSaleDeSuCarpeta) {
  base.valor = proyectos().string();
  struct Caso {
    Json nombre;
    std::string carpeta;
  } casos[] = {
      {"  .Mi/Proyecto: 2024.  ", "Mi-Proyecto- 2024"},
      {"", "Proyecto"},
      {" . .. ", "Proyecto"},
      {"..", "Proyecto"},
      {"../../fuera", "-..-fuera"},
      {"/etc", "-etc"},
      {std::string("a\0b", 3), "a-b"},
      {Json(), "Proyecto"},
  };
  for (const auto& c : casos) {
    const std::string esperada = (proyectos() / c.carpeta).string();
    EXPECT_EQ(pide(d, carpeta("", c.nombre)), valor({{"ruta", esperada}})) << c.nombre;
    EXPECT_EQ(prueba::nombres(esperada), kSubcarpetas) << c.nombre;
  }
  EXPECT_EQ(prueba::nombres(tmp.ruta()), std::vector<std::string>{"Proyectos"});
}

TEST_F(Carpeta, LaSegundaVezNoHaceNadaNuevo) {
  base.valor = proyectos().string();
  const Resultado r = pide(d, carpeta("", "Boda"));
  fs::remove(proyectos() / "Boda" / "02 Audio");
  prueba::escribeArchivo(proyectos() / "Boda" / "01 Bruto" / "foto.raw", "bytes");
  EXPECT_EQ(pide(d, carpeta("", "Boda")), r);
  EXPECT_EQ(prueba::nombres(proyectos() / "Boda"), kSubcarpetas);  // only the missing one made
  EXPECT_EQ(prueba::leeArchivo(proyectos() / "Boda" / "01 Bruto" / "foto.raw"), "bytes");
  EXPECT_EQ(escritorio.carpetas.size(), 2u);
}

TEST_F(Carpeta, UnaSubcarpetaQueNoSePuedeHacer) {
  base.valor = proyectos().string();
  fs::create_directory(proyectos() / "Boda");
  prueba::escribeArchivo(proyectos() / "Boda" / "03 Proyecto", "un archivo");
  EXPECT_EQ(pide(d, carpeta("", "Boda")), valor({{"error", "Not a directory"}}));
  // Made in order up to the failure, and then nothing more; nothing opened.
  EXPECT_EQ(prueba::nombres(proyectos() / "Boda"),
            (std::vector<std::string>{"01 Bruto", "02 Audio", "03 Proyecto"}));
  EXPECT_TRUE(escritorio.carpetas.empty());
  EXPECT_EQ(base.valor, proyectos().string());
}

// A project's folder, or one of its sub-folders, may be a link to a folder of the user's, which
// is then used; a link to anything else is refused by name and nothing is made where it leads.
// Whatever else is in a folder's place is refused with the system's error.
TEST_F(Carpeta, UnaCarpetaQueEsUnEnlaceONoEsUnaCarpeta) {
  base.valor = proyectos().string();
  const fs::path suya = tmp.ruta() / "suya", ajena = tmp.ruta() / "ajena";
  fs::create_directories(suya);
  fs::create_directories(ajena);
  const bool hayAjena = prueba::daAOtro(ajena);
  fs::create_symlink(suya, proyectos() / "Boda");
  EXPECT_EQ(pide(d, carpeta("", "Boda")), valor({{"ruta", (proyectos() / "Boda").string()}}));
  EXPECT_EQ(prueba::nombres(suya), kSubcarpetas);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(proyectos() / "Boda")));

  fs::create_directories(proyectos() / "Casa");
  fs::create_symlink(ajena, proyectos() / "Casa" / "02 Audio");
  fs::create_symlink(ajena, proyectos() / "Viaje");
  fs::create_symlink(tmp.ruta() / "falta", proyectos() / "Fiesta");
  ASSERT_EQ(::mkfifo((proyectos() / "Tubo").c_str(), 0600), 0);
  const struct {
    const char* nombre;
    std::string error;
  } casos[] = {
      {"Viaje", "el enlace «" + (proyectos() / "Viaje").string() + "» lleva a «" + ajena.string() +
                    "», que es de otro usuario"},
      {"Casa", "el enlace «" + (proyectos() / "Casa" / "02 Audio").string() + "» lleva a «" +
                   ajena.string() + "», que es de otro usuario"},
      {"Fiesta", "el enlace «" + (proyectos() / "Fiesta").string() + "» lleva a «" +
                     (tmp.ruta() / "falta").string() + "», que no existe"},
      {"Tubo", "Not a directory"},
  };
  escritorio.carpetas.clear();
  for (const auto& c : casos) {
    if (c.error.find("otro usuario") != std::string::npos && !hayAjena) continue;
    EXPECT_EQ(pide(d, carpeta("", c.nombre)), valor({{"error", c.error}})) << c.nombre;
  }
  EXPECT_TRUE(escritorio.carpetas.empty());
  EXPECT_EQ(prueba::nombres(ajena), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.ruta() / "falta")));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(proyectos() / "Tubo")));
}

// Drops the capabilities that let root write anywhere, so permissions count.
int sinPrivilegios() {
  if (::geteuid() != 0) return 0;
  __user_cap_header_struct cabeza{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct datos[2]{};
  return ::syscall(SYS_capset, &cabeza, datos) == 0 ? 0 : 1;
}

TEST_F(Carpeta, ProyectosSinPermisoDeEscritura) {
  base.valor = proyectos().string();
  ::chmod(proyectos().c_str(), 0555);
  const auto hijo = prueba::enHijo(sinPrivilegios, [&] {
    Buzon b;
    b.envia(d, carpeta("", "Boda"));
    EXIGE(b.size() == 1);
    EXIGE(b[0] == valor({{"error", "Permission denied"}}));
    EXIGE(escritorio.carpetas.empty());
    return 0;
  });
  ::chmod(proyectos().c_str(), 0755);
  if (!hijo) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(*hijo, 0);
  EXPECT_EQ(prueba::nombres(proyectos()), std::vector<std::string>{});
}

TEST_F(Carpeta, LaCarpetaDeProyectosSePideUnaVez) {
  Buzon b;
  b.envia(d, carpeta("", "Boda"));
  ASSERT_EQ(b.size(), 0u);
  ASSERT_EQ(paneles.abiertos.size(), 1u);
  const auto& abierto = paneles.abiertos.front();
  EXPECT_EQ(abierto.clase, PanelesFalsos::Clase::carpeta);
  EXPECT_EQ(abierto.pedido.titulo, "Elige dónde guardas tus proyectos. Solo se pregunta una vez.");
  EXPECT_EQ(abierto.pedido.aceptar, "Guardar aquí");
  EXPECT_TRUE(abierto.pedido.creaCarpetas);
  paneles.responde(proyectos());
  const std::string hecho = (proyectos() / "Boda").string();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], valor({{"ruta", hecho}}));
  EXPECT_EQ(base.valor, proyectos().string());
  EXPECT_EQ(prueba::nombres(hecho), kSubcarpetas);
  EXPECT_EQ(escritorio.carpetas, std::vector<fs::path>{hecho});

  // Chosen once: later projects go there without asking.
  EXPECT_EQ(pide(d, carpeta("", "Viaje")), valor({{"ruta", (proyectos() / "Viaje").string()}}));
  EXPECT_TRUE(paneles.abiertos.empty());
  EXPECT_EQ(base.puestos, 1);
}

TEST_F(Carpeta, CancelarNoGuardaNada) {
  Buzon b;
  b.envia(d, carpeta("", "Boda"));
  paneles.responde(std::nullopt);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], valor(Json::object()));
  EXPECT_EQ(base.puestos, 0);
  EXPECT_EQ(prueba::nombres(proyectos()), std::vector<std::string>{});
  EXPECT_TRUE(escritorio.carpetas.empty());
}

TEST_F(Carpeta, UnaCarpetaDeProyectosQueYaNoEstaSePideOtraVez) {
  const fs::path vieja = tmp.ruta() / "vieja";
  for (const std::string& guardada :
       {vieja.string(), std::string("relativa"), (tmp.ruta() / "x.app").string()}) {
    base.valor = guardada;
    if (guardada.ends_with(".app")) fs::create_directory(guardada);
    Buzon b;
    b.envia(d, carpeta("", "Boda"));
    ASSERT_EQ(paneles.abiertos.size(), 1u) << guardada;
    EXPECT_EQ(base.valor, guardada);  // ignored, not removed
    paneles.responde(proyectos());
    EXPECT_EQ(base.valor, proyectos().string());
    EXPECT_EQ(b[0], valor({{"ruta", (proyectos() / "Boda").string()}}));
  }
  EXPECT_EQ(prueba::nombres(tmp.ruta() / "x.app"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvesta
