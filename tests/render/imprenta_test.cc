#include "render/imprenta.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/glib/gobjeto.h"
#include "render/hoja.h"
#include "tests/render/pdf.h"
#include "tests/render/prueba_imprenta.h"

namespace orvesta {
namespace {
using prueba::documento;
using prueba::gira;
using prueba::ImprentaTest;
using prueba::Reloj;

TEST_F(ImprentaTest, UnaPaginaTanAltaComoElDocumento) {
  struct Caso {
    const char* nombre;
    std::string html;
    double alto;  // points
    const char* texto;
  } casos[] = {
      {"2000 px", documento("body{margin:0;height:2000px} p{margin:0}", "<p>Presupuesto</p>"), 1500,
       "Presupuesto"},
      {"500 px", documento("body{margin:0;height:500px} p{margin:0}", "<p>Corto</p>"), 841.5,
       "Corto"},
      {"empty", "", 841.5, ""},
      // The body's height leaves its margins out; the page holds them (8 + 2000 + 8 px).
      {"2000 px body with margins",
       documento("body{height:2000px} p{margin:0}", "<p>Con márgenes</p>"), 1512, "Con márgenes"},
      // Something placed below the body still is on the page.
      {"below the body",
       documento("body{margin:0;height:1200px}",
                 "<p style='position:absolute;top:1900px;margin:0;line-height:20px'>Abajo</p>"),
       1440, "Abajo"},
      {"3000 px of text",
       documento("body{margin:0} p{margin:0;height:100px}",
                 [] {
                   std::string s;
                   for (int i = 0; i < 30; ++i) s += "<p>Línea " + std::to_string(i) + "</p>";
                   return s;
                 }()),
       2250, "Línea 29"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto pdf = pdfDe(dibuja(c.html));
    EXPECT_EQ(pdf.paginas, 1);
    EXPECT_NEAR(pdf.ancho, 595.5, 0.01);
    EXPECT_NEAR(pdf.alto, c.alto, 0.01);
    if (*c.texto) {
      EXPECT_NE(pdf.texto.find(c.texto), std::string::npos) << pdf.texto;
    } else {
      EXPECT_EQ(pdf.texto.find_first_not_of(" \n"), std::string::npos) << pdf.texto;
    }
  }
}

TEST(ConTipografia, CadaMarcaSeVuelveLaDireccionDeLaTipografia) {
  const std::string tipografia("\x00\x01woff2\xff", 8);
  const std::string direccion = "data:font/woff2;base64,AAF3b2ZmMv8=";
  EXPECT_EQ(conTipografia("a FUENTE b FUENTEFUENTE", tipografia),
            "a " + direccion + " b " + direccion + direccion);
  EXPECT_EQ(conTipografia("sin marca", tipografia), "sin marca");
  EXPECT_EQ(conTipografia("", tipografia), "");
  // An unreadable font: an address without data, still in place of the mark.
  EXPECT_EQ(conTipografia("url(FUENTE)", ""), "url(data:font/woff2;base64,)");
}

// Three faces of the family from the one mark, as a page's style sheet would write them.
std::string conUrbanist(const std::string& texto) {
  std::string caras;
  for (const char* peso : {"400", "600", "700"})
    caras += std::string("@font-face{font-family:U;font-weight:") + peso +
             ";src:url(FUENTE) format('woff2')}";
  return documento(caras + "body{font-family:U,monospace;font-size:30px}",
                   "<p>" + texto + "</p><p><b>" + texto + "</b></p>");
}

bool tieneUrbanist(const prueba::Pdf& pdf) {
  for (const auto& f : pdf.tipografias)
    if (f.find("Urbanist") != std::string::npos) return true;
  return false;
}

TEST_F(ImprentaTest, LaTipografiaVaIncrustadaYElTextoSeLee) {
  const auto pdf = pdfDe(dibuja(conUrbanist("Presupuesto para Ana")));
  EXPECT_EQ(pdf.paginas, 1);
  EXPECT_TRUE(tieneUrbanist(pdf)) << testing::PrintToString(pdf.tipografias);
  EXPECT_TRUE(pdf.todasIncrustadas);
  EXPECT_NE(pdf.texto.find("Presupuesto para Ana"), std::string::npos) << pdf.texto;
}

TEST_F(ImprentaTest, SinTipografiaLegibleSeDibujaConLaDelSistema) {
  const auto pdf = pdfDe(dibuja(conUrbanist("Presupuesto"), "/nonexistent/urbanist.woff2"));
  EXPECT_EQ(pdf.paginas, 1);
  EXPECT_FALSE(tieneUrbanist(pdf)) << testing::PrintToString(pdf.tipografias);
  EXPECT_TRUE(pdf.todasIncrustadas);
  EXPECT_NE(pdf.texto.find("Presupuesto"), std::string::npos);
}

TEST_F(ImprentaTest, LaAlturaSeMideConLasTipografiasYaCargadas) {
  // The face makes every line five times as tall, but only once it has loaded: measured before,
  // the text would take the fallback font's 20 short lines and the page would be A4.
  std::string lineas;
  for (int i = 0; i < 20; ++i) lineas += "<p>Línea " + std::to_string(i) + "</p>";
  const auto pdf = pdfDe(
      dibuja(documento("@font-face{font-family:G;src:url(FUENTE) format('woff2');size-adjust:500%;"
                       "font-display:block}"
                       "body{margin:0;font:20px G} p{margin:0;line-height:normal}",
                       lineas)));
  EXPECT_EQ(pdf.paginas, 1);
  EXPECT_GT(pdf.alto, 0.75 * 20 * 100);
  EXPECT_NE(pdf.texto.find("Línea 19"), std::string::npos);
  EXPECT_LE(pdf.ultimaLinea, pdf.alto + 1);  // a glyph's box may pass its line's a little
}

TEST_F(ImprentaTest, UnDocumentoMuyAltoCabeEnteroEnSuPagina) {
  const auto pdf = pdfDe(dibuja(documento("body{font-size:20px}",
                                          "<p>Primera línea</p><div style='height:19900px'></div>"
                                          "<p>Última línea</p>")));
  EXPECT_EQ(pdf.paginas, 1);
  EXPECT_GT(pdf.alto, 0.75 * 20000);
  EXPECT_NE(pdf.texto.find("Primera línea"), std::string::npos);
  EXPECT_NE(pdf.texto.find("Última línea"), std::string::npos);
  EXPECT_LE(pdf.ultimaLinea, pdf.alto);
}

TEST_F(ImprentaTest, UnDocumentoAltisimoLlegaHastaSuUltimaLinea) {
  // Tens of thousands of pixels: the last line is still on the page, whole and in its place.
  for (int alto : {70000, 100000, 1000000}) {
    SCOPED_TRACE(alto);
    const auto pdf = pdfDe(
        dibuja(documento("body{margin:0;font-size:20px} p{margin:0;line-height:30px}",
                         "<p>Primera línea</p><div style='height:" + std::to_string(alto - 60) +
                             "px'></div><p>Última línea</p>")));
    EXPECT_EQ(pdf.paginas, 1);
    EXPECT_NEAR(pdf.alto, 0.75 * alto, 0.01);
    EXPECT_NE(pdf.texto.find("Primera línea"), std::string::npos);
    EXPECT_NE(pdf.texto.find("Última línea"), std::string::npos);
    EXPECT_LE(pdf.ultimaLinea, pdf.alto);
    EXPECT_GT(pdf.ultimaLinea, pdf.alto - 0.75 * 30);
  }
}

// What a program prints on its standard output, or nothing when it fails.
std::optional<std::string> salidaDe(std::vector<std::string> argumentos) {
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* salida = nullptr;
  gint estado = 0;
  Error error;
  const bool bien = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                 nullptr, &salida, nullptr, &estado, fuera(error));
  Propio<gchar> dueno(salida);
  if (!bien || !g_spawn_check_wait_status(estado, nullptr)) return std::nullopt;
  return std::string(salida ? salida : "");
}

TEST_F(ImprentaTest, ElDocumentoMasAltoSeAbreEnLosVisoresYUnoMasAltoNoSale) {
  // The tallest document whose page the last step can hold, and one pixel more.
  const int alto = Imprenta::kAltoMaximo;
  auto conAlto = [](int px) {
    return documento("body{margin:0;font-size:20px} p{margin:0;line-height:30px}",
                     "<p>Primera línea</p><div style='height:" + std::to_string(px - 60) +
                         "px'></div><p>Última línea</p>");
  };
  const Resultado r = dibuja(conAlto(alto));
  const auto pdf = pdfDe(r);
  EXPECT_NEAR(pdf.alto, 0.75 * alto, 0.01);
  EXPECT_NE(pdf.texto.find("Última línea"), std::string::npos);
  ASSERT_TRUE(r.pdf);

  // Poppler and MuPDF open it, draw the whole page and read its last line.
  Propio<gchar> carpeta(g_dir_make_tmp("orvesta-visores-XXXXXX", nullptr));
  ASSERT_TRUE(carpeta);
  const std::string archivo = std::string(carpeta.get()) + "/alto.pdf";
  ASSERT_TRUE(g_file_set_contents(archivo.c_str(), r.pdf->data(), r.pdf->size(), nullptr));
  const std::string imagen = std::string(carpeta.get()) + "/pagina";
  const auto info = salidaDe({"pdfinfo", archivo});
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Pages:           1"), std::string::npos) << *info;
  EXPECT_TRUE(salidaDe({"pdftoppm", "-r", "1", "-png", "-singlefile", archivo, imagen}));
  const auto texto = salidaDe({"pdftotext", archivo, "-"});
  ASSERT_TRUE(texto);
  EXPECT_NE(texto->find("Última línea"), std::string::npos) << *texto;
  EXPECT_TRUE(salidaDe({"mutool", "draw", "-q", "-r", "1", "-o", imagen + ".mu.png", archivo}));
  const auto textoMu = salidaDe({"mutool", "draw", "-q", "-F", "txt", archivo});
  ASSERT_TRUE(textoMu);
  EXPECT_NE(textoMu->find("Última línea"), std::string::npos) << *textoMu;
  for (const std::string& f : {archivo, imagen + ".png", imagen + ".mu.png"}) g_remove(f.c_str());
  g_rmdir(carpeta.get());

  // Taller, the page would come out empty below its last coordinate: no PDF instead.
  const Resultado mas = dibuja(conAlto(alto + 1));
  EXPECT_EQ(mas.llamadas, 1);
  EXPECT_FALSE(mas.pdf);
}

TEST_F(ImprentaTest, UnNuloNoCortaElDocumento) {
  const std::string nulo(1, '\0');
  const auto pdf = pdfDe(dibuja(documento("", "<p>Antes</p>" + nulo + "<p>Después</p>")));
  EXPECT_NE(pdf.texto.find("Antes"), std::string::npos) << pdf.texto;
  EXPECT_NE(pdf.texto.find("Después"), std::string::npos) << pdf.texto;
}

// The document's own scripts, each of its ways: a script element, an event handler.
std::string conGuiones() {
  return documento("",
                   "<p id=t>Texto original</p>"
                   "<script>document.getElementById('t').textContent = 'Cambiado';"
                   "document.body.style.height = '5000px'</script>"
                   "<img src='data:,' onerror=\"document.body.append('Del error')\">");
}

TEST_F(ImprentaTest, LosGuionesDelDocumentoNoCorren) {
  const auto pdf = pdfDe(dibuja(conGuiones()));
  EXPECT_NE(pdf.texto.find("Texto original"), std::string::npos) << pdf.texto;
  EXPECT_EQ(pdf.texto.find("Cambiado"), std::string::npos);
  EXPECT_EQ(pdf.texto.find("Del error"), std::string::npos);
  EXPECT_NEAR(pdf.alto, 0.75 * 1122, 0.01);
}

TEST_F(ImprentaTest, CadaGuardaBastaSolaContraLosGuiones) {
  // Two guards keep the document's scripts off: the view's settings and its content security
  // policy. Each holds with the other one gone (tests/render/averia.c takes it from the view);
  // with both gone the scripts run, so the faults do reach the view.
  struct Caso {
    const char* nombre;
    std::vector<const char*> averias;
    bool corren;
  } casos[] = {
      {"no policy: the settings alone", {"sin-politica"}, false},
      {"scripts in the settings: the policy alone", {"con-guiones"}, false},
      {"neither", {"sin-politica", "con-guiones"}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char* a : c.averias) averia(a);
    const auto pdf = pdfDe(dibuja(conGuiones()));
    sinAverias();
    EXPECT_EQ(pdf.texto.find("Cambiado") != std::string::npos, c.corren) << pdf.texto;
    EXPECT_EQ(pdf.texto.find("Del error") != std::string::npos, c.corren) << pdf.texto;
    EXPECT_EQ(pdf.texto.find("Texto original") != std::string::npos, !c.corren) << pdf.texto;
  }
}

// A server on loopback that counts who knocks.
struct Servidor {
  Objeto<GSocketService> servicio = toma(g_socket_service_new());
  int llamadas = 0;
  guint16 puerto = 0;
  Servidor() {
    Error error;
    puerto = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(servicio.get()), nullptr,
                                                 fuera(error));
    g_signal_connect(servicio.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer yo) {
                       ++static_cast<Servidor*>(yo)->llamadas;
                       return FALSE;
                     }),
                     this);
    g_socket_service_start(servicio.get());
  }
  ~Servidor() { g_socket_service_stop(servicio.get()); }
  std::string url(const char* ruta) const {
    return "http://127.0.0.1:" + std::to_string(puerto) + ruta;
  }
};

TEST_F(ImprentaTest, NadaSePideFueraDelDocumento) {
  Servidor servidor;
  ASSERT_NE(servidor.puerto, 0);
  const auto html =
      documento("@font-face{font-family:R;src:url(" + servidor.url("/fuente.woff2") +
                    ")} body{font-family:R;background:url(" + servidor.url("/fondo.png") + ")}",
                "<link rel=stylesheet href='" + servidor.url("/estilo.css") +
                    "'>"
                    "<img src='" +
                    servidor.url("/foto.png") +
                    "'>"
                    "<iframe src='" +
                    servidor.url("/marco.html") +
                    "'></iframe>"
                    "<object data='" +
                    servidor.url("/objeto") +
                    "'></object>"
                    "<script src='" +
                    servidor.url("/guion.js") +
                    "'></script>"
                    "<script>fetch('" +
                    servidor.url("/fetch") +
                    "')</script>"
                    "<meta http-equiv=refresh content='0;url=" +
                    servidor.url("/otra") +
                    "'>"
                    "<img src='file:///etc/hostname'><p>Presupuesto</p>");
  // The same server is reachable from here: a refusal above is the renderer's doing.
  const auto pdf = pdfDe(dibuja(html));
  EXPECT_NE(pdf.texto.find("Presupuesto"), std::string::npos);
  // Give a late request a moment to reach the server.
  const auto hasta = Reloj::now() + std::chrono::milliseconds(500);
  while (Reloj::now() < hasta) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(servidor.llamadas, 0);

  Objeto<GSocketClient> cliente = toma(g_socket_client_new());
  Error error;
  Objeto<GSocketConnection> c = toma(g_socket_client_connect_to_host(
      cliente.get(), "127.0.0.1", servidor.puerto, nullptr, fuera(error)));
  ASSERT_TRUE(c) << error->message;
  EXPECT_TRUE(gira([&] { return servidor.llamadas == 1; }, std::chrono::seconds(5)));
}

TEST_F(ImprentaTest, UnaImprentaQueSeVaNoLlamaNunca) {
  int llamadas = 0;
  {
    Imprenta imprenta(documento("", "<p>Hola</p>"),
                      [&](std::optional<std::string>) { ++llamadas; });
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  }
  // What it had started must not call back into what is gone.
  const auto hasta = Reloj::now() + std::chrono::seconds(1);
  while (Reloj::now() < hasta) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(llamadas, 0);
}

TEST_F(ImprentaTest, VariasALaVezCadaUnaConLoSuyo) {
  std::vector<std::optional<std::string>> pdfs(3);
  int llamadas = 0;
  std::vector<std::unique_ptr<Imprenta>> imprentas;
  const char* textos[] = {"Uno", "Dos", "Tres"};
  for (int i = 0; i < 3; ++i)
    imprentas.push_back(
        std::make_unique<Imprenta>(documento("", std::string("<p>") + textos[i] + "</p>"),
                                   [&, i](std::optional<std::string> pdf) {
                                     ++llamadas;
                                     pdfs[i] = std::move(pdf);
                                     imprentas[i].reset();  // the owner drops it inside its own fin
                                   }));
  ASSERT_TRUE(gira([&] { return llamadas == 3; }));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pdfs[i]);
    EXPECT_NE(prueba::lee(*pdfs[i])->texto.find(textos[i]), std::string::npos);
  }
}

}  // namespace
}  // namespace orvesta
