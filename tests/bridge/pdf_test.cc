#include "bridge/pdf_ordenes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/comun/aislado.h"
#include "tests/comun/carpeta_temporal.h"
#include "tests/fakes/escritorio.h"
#include "tests/fakes/paneles.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

// Drawings the test ends by hand, in any order; each records whether its handle is still held.
struct DibujosFalsos {
  struct Dibujo {
    std::string html;
    FinDibujo fin;
    std::weak_ptr<void> vivo;
  };
  std::vector<Dibujo> hechos;

  Dibuja dibuja() {
    return [this](const std::string& html, FinDibujo fin) {
      auto vivo = std::make_shared<int>(0);
      hechos.push_back({html, std::move(fin), vivo});
      return std::shared_ptr<void>(vivo);
    };
  }
  void acaba(size_t i, std::optional<std::string> pdf) {
    FinDibujo fin = std::move(hechos.at(i).fin);
    fin(std::move(pdf));
  }
};

class PdfTest : public ::testing::Test {
 protected:
  PdfTest() {
    ponOrdenDePdf(despacho, dibujos.dibuja(), paneles, escritorio,
                  [this](const std::string& t) { avisos.push_back(t); });
  }

  // Sends "pdf" with `campos`; the answers land in `respuestas[n]`.
  size_t envia(Json campos = Json::object()) {
    campos["que"] = "pdf";
    const size_t n = respuestas.size();
    respuestas.emplace_back();
    despacho.recibe(Mensaje{campos, true},
                    Respuesta([this, n](Resultado r) { respuestas[n].push_back(std::move(r)); }));
    return n;
  }
  static Resultado valor(Json v) { return {std::move(v), std::nullopt}; }
  // One "pdf" drawn as `pdf` and saved to `destino`: its reply.
  Resultado pdfEn(const fs::path& destino, const std::string& pdf) {
    const size_t m = envia();
    dibujos.acaba(dibujos.hechos.size() - 1, pdf);
    paneles.responde(destino);
    return respuestas[m].size() == 1 ? respuestas[m][0] : Resultado{};
  }

  Despacho despacho;
  DibujosFalsos dibujos;
  PanelesFalsos paneles;
  EscritorioFalso escritorio;
  std::vector<std::string> avisos;  // what the page's notice was told
  prueba::CarpetaTemporal carpeta;
  std::deque<std::vector<Resultado>> respuestas;
};

TEST_F(PdfTest, DibujaGuardaYMuestra) {
  fs::create_directories(carpeta.ruta() / "Boda" / "05 Documentos");
  const size_t m = envia({{"html", "<p>Hola</p>"},
                          {"nombre", "Boda: Ana/Luis"},
                          {"ruta", (carpeta.ruta() / "Boda").string()}});
  ASSERT_EQ(dibujos.hechos.size(), 1u);
  EXPECT_EQ(dibujos.hechos[0].html, "<p>Hola</p>");
  EXPECT_TRUE(respuestas[m].empty());  // deferred

  dibujos.acaba(0, std::string("%PDF-bytes"));
  EXPECT_TRUE(dibujos.hechos[0].vivo.expired()) << "the drawing outlived its end";
  ASSERT_EQ(paneles.abiertos.size(), 1u);
  const auto& pedido = paneles.abiertos.front().pedido;
  EXPECT_EQ(paneles.abiertos.front().clase, PanelesFalsos::Clase::guarda);
  EXPECT_EQ(pedido.nombre, "Boda- Ana-Luis.pdf");
  EXPECT_EQ(pedido.tipo, "application/pdf");
  EXPECT_EQ(pedido.inicio, carpeta.ruta() / "Boda" / "05 Documentos");
  EXPECT_TRUE(respuestas[m].empty());

  const fs::path destino = carpeta.ruta() / "Boda" / "05 Documentos" / "x.pdf";
  paneles.responde(destino);
  EXPECT_EQ(prueba::leeArchivo(destino), "%PDF-bytes");
  EXPECT_EQ(escritorio.mostrados, std::vector<fs::path>{destino});
  EXPECT_EQ(respuestas[m], std::vector<Resultado>{valor({{"ok", true}})});
  EXPECT_TRUE(avisos.empty());
}

// Saved, and nothing of the desktop can show it: still "ok", and the user is told why nothing
// opened.
TEST_F(PdfTest, SinProgramaQueLoEnseneLoDice) {
  escritorio.acepta = false;
  const fs::path destino = carpeta.ruta() / "x.pdf";
  EXPECT_EQ(pdfEn(destino, "%PDF-bytes"), valor({{"ok", true}}));
  EXPECT_EQ(prueba::leeArchivo(destino), "%PDF-bytes");
  EXPECT_EQ(avisos,
            std::vector<std::string>{
                "El PDF está guardado, pero el escritorio no tiene un programa para enseñarlo."});
}

TEST_F(PdfTest, NombreYCarpetaPropuestos) {
  fs::create_directories(carpeta.ruta() / "Sin documentos");
  fs::create_directories(carpeta.ruta() / "Archivo");
  prueba::escribeArchivo(carpeta.ruta() / "Archivo" / "05 Documentos", "no es una carpeta");
  struct Caso {
    Json campos;
    std::string nombre;
    std::optional<fs::path> inicio;
  } casos[] = {
      {Json::object(), "Presupuesto.pdf", std::nullopt},
      {{{"nombre", 7}}, "Presupuesto.pdf", std::nullopt},  // not a text: the default
      {{{"nombre", " . "}}, ".pdf", std::nullopt},
      {{{"nombre", std::string(120, 'a')}}, std::string(90, 'a') + ".pdf", std::nullopt},
      {{{"ruta", (carpeta.ruta() / "Sin documentos").string()}}, "Presupuesto.pdf", std::nullopt},
      {{{"ruta", (carpeta.ruta() / "Archivo").string()}}, "Presupuesto.pdf", std::nullopt},
      {{{"ruta", "relativa"}}, "Presupuesto.pdf", std::nullopt},
  };
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].campos.dump());
    envia(casos[i].campos);
    dibujos.acaba(i, std::string("%PDF"));
    ASSERT_EQ(paneles.abiertos.size(), 1u);
    EXPECT_EQ(paneles.abiertos.front().pedido.nombre, casos[i].nombre);
    EXPECT_EQ(paneles.abiertos.front().pedido.inicio, casos[i].inicio);
    paneles.responde(std::nullopt);
  }
}

TEST_F(PdfTest, Fallos) {
  // Nothing drawn.
  const size_t a = envia({{"html", ""}});
  dibujos.acaba(0, std::nullopt);
  EXPECT_TRUE(paneles.abiertos.empty());
  EXPECT_EQ(respuestas[a],
            std::vector<Resultado>{valor({{"ok", false}, {"error", "no se ha podido dibujar"}})});
  // The panel cancelled: nothing written, nothing shown.
  const size_t b = envia();
  dibujos.acaba(1, std::string("%PDF"));
  paneles.responde(std::nullopt);
  EXPECT_EQ(respuestas[b], std::vector<Resultado>{valor({{"ok", false}})});
  // The write fails: the system's description, nothing shown.
  const size_t c = envia();
  dibujos.acaba(2, std::string("%PDF"));
  paneles.responde(carpeta.ruta() / "no existe" / "x.pdf");
  ASSERT_EQ(respuestas[c].size(), 1u);
  const Json& v = *respuestas[c][0].valor;
  EXPECT_EQ(v["ok"], false);
  EXPECT_FALSE(v["error"].get<std::string>().empty());
  EXPECT_TRUE(escritorio.mostrados.empty());
}

TEST_F(PdfTest, UnArchivoQueYaExisteSeReemplazaEntero) {
  const fs::path destino = carpeta.ruta() / "viejo.pdf";
  prueba::escribeArchivo(destino, std::string(1000, 'x'));
  const size_t m = envia();
  dibujos.acaba(0, std::string("%PDF-nuevo"));
  paneles.responde(destino);
  EXPECT_EQ(prueba::leeArchivo(destino), "%PDF-nuevo");
  EXPECT_EQ(respuestas[m], std::vector<Resultado>{valor({{"ok", true}})});
}

// A write that fails on a full disk or a read-only folder is an error, nothing is shown, and
// the file chosen is as it was: never left cut short.
TEST_F(PdfTest, UnaEscrituraQueFallaEsUnErrorYNoEstropeaNada) {
  const fs::path viejo = carpeta.ruta() / "viejo.pdf";
  for (bool lleno : {true, false}) {
    SCOPED_TRACE(lleno ? "full disk" : "read-only folder");
    auto r = prueba::enTmpfs(carpeta.ruta(), 256 * 1024, [&] {
      prueba::escribeArchivo(viejo, "%PDF-viejo");
      if (!lleno) EXIGE(prueba::soloLectura(carpeta.ruta()));
      const std::string pdf = "%PDF-" + std::string(lleno ? 512 * 1024 : 10, 'x');
      for (const fs::path& destino : {viejo, carpeta.ruta() / "nuevo.pdf"}) {
        const Resultado r = pdfEn(destino, pdf);
        EXIGE(r.valor && (*r.valor)["ok"] == false && (*r.valor)["error"].is_string());
        EXIGE(!(*r.valor)["error"].get<std::string>().empty());
      }
      EXIGE(escritorio.mostrados.empty());
      EXIGE(prueba::leeArchivo(viejo) == "%PDF-viejo");
      EXIGE(prueba::nombres(carpeta.ruta()) == std::vector<std::string>{"viejo.pdf"});
      return 0;
    });
    if (!r) GTEST_SKIP() << "no mount namespaces here";
    EXPECT_EQ(*r, 0) << "a check failed in the child: see its message above";
  }
}

// Only a regular file is written: a FIFO or a device chosen in the panel is refused with the
// system's error, not waited on nor written into; a link leads to a file of the user's or is
// refused by name. A new file is the user's alone; a replaced one keeps its mode.
TEST_F(PdfTest, SoloUnArchivoNormalYSuModo) {
  const fs::path c = carpeta.ruta();
  ASSERT_EQ(::mkfifo((c / "tubo").c_str(), 0600), 0);
  const bool hayNulo = ::mknod((c / "nulo").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  prueba::escribeArchivo(c / "compartido.pdf", "antes");
  ::chmod((c / "compartido.pdf").c_str(), 0664);
  fs::create_symlink(c / "compartido.pdf", c / "enlace.pdf");
  fs::create_symlink(c / "falta.pdf", c / "roto.pdf");
  const prueba::Mascara mascara(022);
  // In a child, so that a write left waiting on the FIFO ends with the alarm, not the run.
  auto r = prueba::enHijo(
      [] { return 0; },
      [&] {
        ::alarm(20);
        const Resultado invalido = valor({{"ok", false}, {"error", "Invalid argument"}});
        EXIGE(pdfEn(c / "tubo", "%PDF") == invalido);
        if (hayNulo) EXIGE(pdfEn(c / "nulo", "%PDF") == invalido);
        EXIGE(pdfEn(c / "roto.pdf", "%PDF") ==
              valor({{"ok", false},
                     {"error", "el enlace «" + (c / "roto.pdf").string() + "» lleva a «" +
                                   (c / "falta.pdf").string() + "», que no existe"}}));
        EXIGE(escritorio.mostrados.empty());
        EXIGE(pdfEn(c / "enlace.pdf", "%PDF-a") == valor({{"ok", true}}));
        EXIGE(pdfEn(c / "nuevo.pdf", "%PDF-b") == valor({{"ok", true}}));
        EXIGE(prueba::leeArchivo(c / "compartido.pdf") == "%PDF-a");
        EXIGE(fs::is_symlink(fs::symlink_status(c / "enlace.pdf")));
        EXIGE(prueba::permisos(c / "compartido.pdf") == 0664);
        EXIGE(prueba::permisos(c / "nuevo.pdf") == 0600);
        EXIGE(fs::is_fifo(fs::symlink_status(c / "tubo")));
        EXIGE(!hayNulo || fs::is_character_file(fs::symlink_status(c / "nulo")));
        EXIGE(!fs::exists(fs::symlink_status(c / "falta.pdf")));
        return 0;
      });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0) << "a check failed in the child (127: it hung or crashed)";
}

TEST_F(PdfTest, MensajesQueSeSolapanTienenCadaUnoSuRespuesta) {
  const size_t a = envia({{"html", "a"}});
  const size_t b = envia({{"html", "b"}});
  const size_t c = envia({{"html", "c"}});
  ASSERT_EQ(dibujos.hechos.size(), 3u);
  // Every drawing is kept alive until its own end, whatever ends first.
  for (const auto& d : dibujos.hechos) EXPECT_FALSE(d.vivo.expired());
  dibujos.acaba(1, std::nullopt);
  EXPECT_TRUE(dibujos.hechos[1].vivo.expired());
  EXPECT_FALSE(dibujos.hechos[0].vivo.expired());
  EXPECT_FALSE(dibujos.hechos[2].vivo.expired());
  dibujos.acaba(2, std::string("%PDF-c"));
  dibujos.acaba(0, std::string("%PDF-a"));
  ASSERT_EQ(paneles.abiertos.size(), 2u);
  paneles.responde(std::nullopt);              // c's panel
  paneles.responde(carpeta.ruta() / "a.pdf");  // a's panel
  EXPECT_EQ(prueba::leeArchivo(carpeta.ruta() / "a.pdf"), "%PDF-a");
  EXPECT_EQ(respuestas[a], std::vector<Resultado>{valor({{"ok", true}})});
  EXPECT_EQ(respuestas[b],
            std::vector<Resultado>{valor({{"ok", false}, {"error", "no se ha podido dibujar"}})});
  EXPECT_EQ(respuestas[c], std::vector<Resultado>{valor({{"ok", false}})});
}

}  // namespace
}  // namespace orvesta
