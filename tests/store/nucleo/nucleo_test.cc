// The host against nucleos/eco/nucleo.js, a script that echoes what it is handed.
#include "store/nucleo.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files/archivo.h"
#include "platform/formats/json.h"
#include "store/custodia.h"
#include "store/datos.h"
#include "store/resguardo.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono;
using Datos::Argumento;
using prueba::deOrvesta;
using prueba::Linea;
using prueba::registro;

const fecha::Instante kAnoNuevo = sys_days{January / 1 / 2024};  // 2024-01-01 00:00:00 UTC

class Nucleo : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::vaciaCarpetaDeDatos();
    fs::create_directories(Datos::carpeta());
    prueba::vaciaRegistro();
  }
};

void escribeDatos(const std::string& texto) { prueba::escribeArchivo(Datos::archivo(), texto); }

Json llamadas() { return Json::parse(Datos::nucleo("llamadas", {}).value()); }

TEST_F(Nucleo, LosArgumentosLleganComoCadenasYNumeros) {
  struct Caso {
    std::vector<Argumento> argumentos;
    const char* eco;
  } casos[] = {
      {{}, "[]"},
      {{""}, R"([["string",""]])"},
      {{"ñandú 😀"}, R"([["string","ñandú 😀"]])"},
      {{std::string("a\0b", 3)}, R"([["string","a\u0000b"]])"},
      {{"1"}, R"([["string","1"]])"},
      {{1704067200000.0}, R"([["number","1704067200000"]])"},
      {{1704067200000.25}, R"([["number","1704067200000.25"]])"},
      {{"a", -1.5, "b"}, R"([["string","a"],["number","-1.5"],["string","b"]])"},
  };
  for (const Caso& c : casos) {
    const std::optional<std::string> texto = Datos::nucleo("eco", c.argumentos);
    ASSERT_TRUE(texto) << c.eco;
    EXPECT_EQ(Json::parse(*texto), Json::parse(c.eco));
  }
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

TEST_F(Nucleo, ElResultadoEsSuFormaDeTextoYUnaExcepcionSeRegistra) {
  struct Caso {
    const char* metodo;
    std::vector<Argumento> argumentos;
    std::optional<std::string> texto;
    std::vector<Linea> registro;
  } casos[] = {
      {"objeto", {}, "[object Object]", {}},
      {"indefinido", {}, "undefined", {}},
      {"numero", {}, "2.5", {}},
      {"conNul", {}, std::string("a\0b", 3), {}},
      {"este", {}, "true", {}},  // called as a method of N
      {"lanza", {"roto"}, std::nullopt, {deOrvesta("Orvesta: Error: roto")}},
      {"lanzaTexto", {"cadena"}, std::nullopt, {deOrvesta("Orvesta: cadena")}},
      {"sinTexto", {}, std::nullopt, {deOrvesta("Orvesta: TypeError: sin texto")}},
  };
  for (const Caso& c : casos) {
    prueba::vaciaRegistro();
    EXPECT_EQ(Datos::nucleo(c.metodo, c.argumentos), c.texto) << c.metodo;
    EXPECT_EQ(registro(), c.registro) << c.metodo;
  }
}

TEST_F(Nucleo, UnMetodoQueNoExisteEsUnaExcepcion) {
  EXPECT_EQ(Datos::nucleo("noExiste", {}), std::nullopt);
  const auto lineas = registro();
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].dominio, "Orvesta");
  EXPECT_TRUE(lineas[0].mensaje.starts_with("Orvesta: TypeError")) << lineas[0];
}

TEST_F(Nucleo, UnaExcepcionNoAlcanzaALaLlamadaSiguiente) {
  EXPECT_EQ(Datos::nucleo("lanza", {"antes"}), std::nullopt);
  EXPECT_EQ(Datos::nucleo("eco", {"después"}), R"([["string","después"]])");
  EXPECT_EQ(registro(), std::vector<Linea>{deOrvesta("Orvesta: Error: antes")});
}

TEST_F(Nucleo, NSeBuscaDeNuevoEnCadaLlamada) {
  EXPECT_EQ(Datos::nucleo("cambia", {}), "cambiado");
  EXPECT_EQ(Datos::nucleo("eco", {"x"}), "otro N");
  EXPECT_EQ(Datos::nucleo("vuelve", {}), "vuelto");
  EXPECT_EQ(Datos::nucleo("eco", {"x"}), R"([["string","x"]])");
}

TEST_F(Nucleo, ElGuionSeLeeUnaSolaVez) {
  ASSERT_TRUE(Datos::nucleo("eco", {}));
  prueba::escribeArchivo(prueba::recursosDePrueba() / "nucleo.js",
                         "var N = { eco: function () { return 'otro guion'; } };");
  EXPECT_EQ(Datos::nucleo("eco", {}), "[]");
}

// What N.resumen was handed, from the summary's "dorada", where the script echoes it.
Json argumentosDelResumen(const std::string& datos, fecha::Instante ahora) {
  const std::optional<Resumen> r = Datos::resumen(datos, ahora);
  if (!r) return nullptr;
  return Json::parse(r->dorada);
}

TEST_F(Nucleo, ElResumenRecibeLosDatosLaHoraYElEspejo) {
  const std::string datos = R"({"rev":1})";
  enum class Espejo { falta, texto, carpeta };
  struct Caso {
    const char* nombre;
    fecha::Instante ahora;
    Espejo espejo;
    std::string contenido;
    std::string tercero;
    std::string milisegundos = "1704067200000";
  } casos[] = {
      {"sin espejo", kAnoNuevo, Espejo::falta, "", "[]"},
      {"con fracción", kAnoNuevo + microseconds(250), Espejo::falta, "", "[]", "1704067200000.25"},
      {"antes de 1970", sys_days{December / 31 / 1969}, Espejo::falta, "", "[]", "-86400000"},
      {"espejo tal cual", kAnoNuevo, Espejo::texto, "[{\"dia\": \"2024-01-01\"}]\n",
       "[{\"dia\": \"2024-01-01\"}]\n"},
      {"espejo vacío", kAnoNuevo, Espejo::texto, "", ""},
      {"espejo que no es UTF-8", kAnoNuevo, Espejo::texto, "[\"\xff\"]", "[]"},
      {"espejo que es una carpeta", kAnoNuevo, Espejo::carpeta, "", "[]"},
  };
  for (const Caso& c : casos) {
    fs::remove_all(Datos::apple());
    if (c.espejo == Espejo::texto) prueba::escribeArchivo(Datos::apple(), c.contenido);
    if (c.espejo == Espejo::carpeta) fs::create_directory(Datos::apple());
    const Json esperado =
        Json::array({Json::array({"string", datos}), Json::array({"number", c.milisegundos}),
                     Json::array({"string", c.tercero})});
    EXPECT_EQ(argumentosDelResumen(datos, c.ahora), esperado) << c.nombre;
  }
  fs::remove_all(Datos::apple());
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

TEST_F(Nucleo, UnResumenQueNoDecodificaEsNinguno) {
  const std::string valido =
      Json::parse(Datos::nucleo("resumen", {R"({"rev":1})", 0.0, "[]"}).value()).dump();
  struct Caso {
    Json datos;
    bool hay;
    std::vector<Linea> registro;
  } casos[] = {
      {{{"modo", "lanza"}}, false, {deOrvesta("Orvesta: Error: resumen roto")}},
      {{{"modo", "texto"}, {"texto", valido}}, true, {}},  // the call after an exception works
      {{{"modo", "objeto"}}, false, {}},                   // "[object Object]"
      {{{"modo", "indefinido"}}, false, {}},               // "undefined"
      {{{"modo", "texto"}, {"texto", R"({"fecha": "2024-01-01"})"}}, false, {}},
      {{{"modo", "texto"}, {"texto", valido + ","}}, false, {}},
  };
  for (const Caso& c : casos) {
    prueba::vaciaRegistro();
    EXPECT_EQ(Datos::resumen(c.datos.dump(), kAnoNuevo).has_value(), c.hay) << c.datos;
    EXPECT_EQ(registro(), c.registro) << c.datos;
  }
}

TEST_F(Nucleo, ElResumenDeLaAplicacionLeeElArchivoDeDatos) {
  const int antes = llamadas()["resumen"];
  EXPECT_EQ(resumen(), std::nullopt);  // no data file: the script is not asked

  escribeDatos("[\"\xff\"]");
  EXPECT_EQ(resumen(), std::nullopt);  // not UTF-8
  EXPECT_EQ(llamadas()["resumen"], antes);

  const std::string datos = R"({"rev": 7, "tareas": []})";
  escribeDatos(datos);
  const double desde = fecha::milisegundos(system_clock::now());
  const std::optional<Resumen> r = resumen();
  const double hasta = fecha::milisegundos(system_clock::now());
  ASSERT_TRUE(r);
  const Json argumentos = Json::parse(r->dorada);
  EXPECT_EQ(argumentos[0], Json::array({"string", datos}));
  EXPECT_EQ(argumentos[1][0], "number");
  const double ahora = std::stod(argumentos[1][1].get<std::string>());
  EXPECT_GE(ahora, desde);
  EXPECT_LE(ahora, hasta);
  EXPECT_EQ(llamadas()["resumen"], antes + 1);
}

TEST_F(Nucleo, AlternaEscribeElDocumentoQueDevuelveElGuion) {
  struct Caso {
    const char* tipo;
    const char* id;
  } casos[] = {{"tarea", "t-1"}, {"crono", "c-ñ"}, {"tarea", ""}};
  for (const Caso& c : casos) {
    const std::string datos = R"({"rev": 4})";
    escribeDatos(datos);
    const double desde = fecha::milisegundos(system_clock::now());
    ASSERT_NO_THROW(Datos::alterna(c.tipo, c.id));
    const double hasta = fecha::milisegundos(system_clock::now());
    const Json nuevo = Json::parse(Datos::lee());
    EXPECT_EQ(nuevo["rev"], 5);
    const Json& a = nuevo["argumentos"];
    ASSERT_EQ(a.size(), 4u) << a;
    EXPECT_EQ(a[0], Json::array({"string", datos}));
    EXPECT_EQ(a[1], Json::array({"string", c.tipo}));
    EXPECT_EQ(a[2], Json::array({"string", c.id}));
    EXPECT_EQ(a[3][0], "number");
    const double ahora = std::stod(a[3][1].get<std::string>());
    EXPECT_GE(ahora, desde);
    EXPECT_LE(ahora, hasta);
  }
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

TEST_F(Nucleo, AlternaSinDocumentoNoTocaElArchivo) {
  const Linea sinDocumento = deOrvesta("Orvesta: alterna no devolvió un documento de datos");
  struct Caso {
    const char* modo;
    Linea linea;
  } casos[] = {
      {"lanza", deOrvesta("Orvesta: Error: alterna roto")},
      {"indefinido", sinDocumento},  // the text "undefined"
      {"error", sinDocumento},
      {"medio", sinDocumento},
      {"sinrev", sinDocumento},
      {"revfrac", sinDocumento},
      {"lista", sinDocumento},
  };
  for (const Caso& c : casos) {
    prueba::vaciaRegistro();
    const std::string datos = Json({{"rev", 3}, {"modo", c.modo}}).dump();
    escribeDatos(datos);
    EXPECT_NO_THROW(Datos::alterna("tarea", "t-1")) << c.modo;
    EXPECT_EQ(prueba::leeArchivo(Datos::archivo()), datos) << c.modo;
    EXPECT_EQ(registro(), std::vector<Linea>{c.linea}) << c.modo;
  }
}

TEST_F(Nucleo, AlternaConUnArchivoIlegibleLanzaSinLlamarAlGuion) {
  const int antes = llamadas()["alterna"];
  EXPECT_THROW(Datos::alterna("tarea", "t-1"), std::system_error);  // no file

  escribeDatos("{\"rev\": 1, \"t\": \"\xff\"}");
  EXPECT_THROW(Datos::alterna("tarea", "t-1"), std::system_error);  // not UTF-8
  EXPECT_EQ(prueba::leeArchivo(Datos::archivo()), "{\"rev\": 1, \"t\": \"\xff\"}");

  fs::remove(Datos::archivo());
  fs::create_directory(Datos::archivo());
  EXPECT_THROW(Datos::alterna("tarea", "t-1"), std::system_error);  // a folder

  EXPECT_EQ(llamadas()["alterna"], antes);
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

// The toggle reads and writes through a link to a file of the user's, and through no other.
TEST_F(Nucleo, AlternaPorUnEnlace) {
  prueba::CarpetaTemporal nube;
  const fs::path real = nube.ruta() / "datos.json";
  prueba::escribeArchivo(real, R"({"rev": 4})");
  fs::create_symlink(real, Datos::archivo());
  ASSERT_NO_THROW(Datos::alterna("tarea", "t-1"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Datos::archivo())));
  EXPECT_EQ(Json::parse(prueba::leeArchivo(real))["rev"], 5);

  fs::remove(Datos::archivo());
  fs::create_symlink(nube.ruta() / "falta.json", Datos::archivo());
  EXPECT_THROW(Datos::alterna("tarea", "t-1"), std::system_error);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Datos::archivo())));
  EXPECT_EQ(prueba::nombres(nube.ruta()), std::vector<std::string>{"datos.json"});
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

// Another program replaces the file while the script works out the toggle: the toggle is
// worked out again on the replacement, which is never overwritten unseen.
TEST_F(Nucleo, AlternaNoPisaUnReemplazoHechoMientrasCalcula) {
  struct Caso {
    const char* nombre;
    std::string reemplazo;
    bool alterna;  // the replacement is toggled in turn
  } casos[] = {
      {"otra revisión", R"({"rev": 9, "tareas": ["de fuera"]})", true},
      {"la misma revisión", R"({"rev": 3, "tareas": ["de fuera"]})", true},
      {"dañado", R"({"rev": 3, "tar)", false},
  };
  for (const Caso& c : casos) {
    const double hasta = fecha::milisegundos(system_clock::now()) + 1500;
    const std::string datos = Json({{"rev", 3}, {"modo", "espera"}, {"hasta", hasta}}).dump();
    escribeDatos(datos);
    const int antes = llamadas()["alterna"];
    std::thread toque([] { Datos::alterna("tarea", "t-1"); });
    // The toggle has read the file long before; the script spins for a while yet.
    std::this_thread::sleep_for(milliseconds(500));
    archivo::escribeAtomico(Datos::archivo(), c.reemplazo);
    toque.join();

    const std::string final = Datos::lee();
    if (c.alterna) {
      const Json nuevo = Json::parse(final);
      EXPECT_EQ(nuevo["rev"], Json::parse(c.reemplazo)["rev"].get<int>() + 1) << c.nombre;
      EXPECT_EQ(nuevo["argumentos"][0], Json::array({"string", c.reemplazo})) << c.nombre;
      EXPECT_EQ(llamadas()["alterna"], antes + 2) << c.nombre;
    } else {
      EXPECT_EQ(final, c.reemplazo) << c.nombre;
      EXPECT_EQ(llamadas()["alterna"], antes + 1) << c.nombre;
    }
  }
  EXPECT_EQ(registro(), std::vector<Linea>{});
}

// The toggle stores as the page does: the day's backup holds the file it replaces, and a
// failure to write is logged, leaving the file as it was.
TEST_F(Nucleo, AlternaGuardaLaCopiaDelDiaYRegistraUnFallo) {
  const std::string datos = R"({"rev": 4})";
  escribeDatos(datos);
  ASSERT_NO_THROW(Datos::alterna("tarea", "t-1"));
  const fs::path copia = orvesta::copias() / (Custodia().dia() + ".json");
  EXPECT_EQ(prueba::leeArchivo(copia), datos);

  // A backups folder that is a file: no backup can be made, so nothing is replaced.
  fs::remove_all(orvesta::copias());
  escribeDatos(datos);
  prueba::escribeArchivo(orvesta::copias(), "no es una carpeta");
  ASSERT_NO_THROW(Datos::alterna("tarea", "t-1"));
  EXPECT_EQ(prueba::leeArchivo(Datos::archivo()), datos);
  const std::vector<Linea> lineas = registro();
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].mensaje.rfind("Orvesta: alterna: ", 0), 0u) << lineas[0].mensaje;
}

}  // namespace
}  // namespace orvesta
