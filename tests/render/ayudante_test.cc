// The renderer's helper at its worst: killed at its start, its web process or network process
// killed at theirs, a helper that hangs or writes no PDF, and a renderer dropped half way. The
// host (this process) lives on, answers nothing once, leaves no process of the drawing behind
// and draws the next document as ever. And the helper at rest between two documents.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "render/imprenta.h"
#include "render/taller.h"
#include "tests/render/prueba_imprenta.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::documento;
using prueba::gira;
using prueba::ImprentaTest;
using prueba::Proceso;

// More than a pipe holds: the helper dies with the document still on its way.
std::string documentoGrande() {
  std::string parrafos;
  for (int i = 0; i < 20000; ++i)
    parrafos += "<p>Línea " + std::to_string(i) + " del presupuesto</p>";
  return documento("", parrafos);
}

bool algunoVivo(const std::vector<Proceso>& procesos) {
  for (const auto& p : procesos)
    if (p.vivo()) return true;
  return false;
}

TEST_F(ImprentaTest, UnProcesoQueMuereAlNacerNoSeLlevaAlPrograma) {
  struct Caso {
    const char* averia;
    std::string html;
  } casos[] = {
      {"mata-WebKitWebProcess", documento("", "<p>Hola</p>")},
      {"mata-WebKitNetworkProcess", documento("", "<p>Hola</p>")},
      {"mata-orvesta-imprenta", documento("", "<p>Hola</p>")},
      {"mata-orvesta-imprenta", documentoGrande()},
      {"basura-orvesta-imprenta", documento("", "<p>Hola</p>")},
  };
  int tomadas = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.averia);
    sinAyudanteEnReposo();
    averia(c.averia);
    const Resultado r = dibuja(c.html);
    if (sigue(c.averia)) {
      // The process never loaded the test's faults: a sandbox that hides them from it?
      std::cerr << "not laid: " << c.averia << "\n";
      continue;
    }
    ++tomadas;
    EXPECT_EQ(r.llamadas, 1);
    EXPECT_FALSE(r.pdf);
    EXPECT_TRUE(gira([] { return prueba::descendientes().empty(); }, 10s))
        << "a process of the drawing is left";
    // And the next document draws as ever.
    const auto pdf = pdfDe(dibuja(documento("", "<p>Después</p>")));
    EXPECT_NE(pdf.texto.find("Después"), std::string::npos);
  }
  if (tomadas == 0) GTEST_SKIP() << "no process loaded the test's faults";
}

TEST_F(ImprentaTest, UnaImprentaQueSeVaAcabaConSuAyudanteYNoLlamaNunca) {
  // The web process hangs before it ever speaks to the helper, which waits for it: the drawing is
  // stuck, its processes still there.
  sinAyudanteEnReposo();
  averia("cuelga-WebKitWebProcess");
  int llamadas = 0;
  std::vector<Proceso> suyos;
  {
    Imprenta imprenta(documento("", "<p>Hola</p>"),
                      [&](std::optional<std::string>) { ++llamadas; });
    ASSERT_TRUE(gira(
        [&] {
          suyos = prueba::descendientes();
          for (const auto& p : suyos)
            if (p.nombre.starts_with("WebKitWebProces")) return true;
          return false;
        },
        30s))
        << "no web process";
  }
  // What it had started must not call back into what is gone, nor outlive it.
  EXPECT_TRUE(gira([&] { return !algunoVivo(suyos); }, 10s)) << "a process of the drawing is left";
  prueba::giraDurante(500ms);
  EXPECT_EQ(llamadas, 0);
}

TEST_F(ImprentaTest, UnAyudanteQueNoAcabaSeCortaAlPlazo) {
  sinAyudanteEnReposo();
  averia("cuelga-orvesta-imprenta");
  const auto empieza = prueba::Reloj::now();
  Resultado r;
  std::vector<Proceso> suyos;
  {
    auto estado = std::make_shared<Resultado>();
    Imprenta imprenta(documento("", "<p>Hola</p>"), [estado](std::optional<std::string> pdf) {
      ++estado->llamadas;
      estado->pdf = std::move(pdf);
    });
    ASSERT_TRUE(gira([&] { return !(suyos = prueba::descendientes()).empty(); }, 10s));
    EXPECT_TRUE(gira([&] { return estado->llamadas > 0; },
                     std::chrono::seconds(Imprenta::kPlazoSegundos + 30)));
    r = *estado;
  }
  if (sigue("cuelga-orvesta-imprenta")) GTEST_SKIP() << "the helper never loaded the faults";
  // A timer in whole seconds may fire up to a second early.
  EXPECT_GE(prueba::Reloj::now() - empieza, std::chrono::seconds(Imprenta::kPlazoSegundos - 1));
  EXPECT_EQ(r.llamadas, 1);
  EXPECT_FALSE(r.pdf);
  EXPECT_TRUE(gira([&] { return !algunoVivo(suyos); }, 10s)) << "the helper is left";
}

TEST_F(ImprentaTest, ElSiguienteDocumentoLoDibujaElAyudanteQueDescansa) {
  pdfDe(dibuja(documento("", "<p>Uno</p>")));
  const auto antes = prueba::ayudantes();
  ASSERT_EQ(antes.size(), 1u) << "no helper at rest";
  const auto pdf = pdfDe(dibuja(documento("", "<p>Dos</p>")));
  EXPECT_NE(pdf.texto.find("Dos"), std::string::npos);
  const auto despues = prueba::ayudantes();
  ASSERT_EQ(despues.size(), 1u);
  EXPECT_EQ(despues[0].pid, antes[0].pid);
  EXPECT_EQ(despues[0].inicio, antes[0].inicio);
}

TEST_F(ImprentaTest, UnAyudanteQueMuereEnReposoNoSeLlevaElSiguienteDocumento) {
  pdfDe(dibuja(documento("", "<p>Uno</p>")));
  const auto suyos = prueba::descendientes();
  ASSERT_FALSE(suyos.empty()) << "no helper at rest";
  // Killed, and gone with every thread (its pipes close with the last one), while the main loop
  // is left alone: the renderer cannot have seen it go.
  for (const auto& p : suyos) ::kill(p.pid, SIGKILL);
  auto ido = [](const Proceso& p) {
    const std::string tareas = "/proc/" + std::to_string(p.pid) + "/task";
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator(tareas, ec)) {
      std::ifstream f(t.path() / "stat");
      std::string linea;
      std::getline(f, linea);
      const size_t cierra = linea.rfind(')');
      if (cierra != std::string::npos && cierra + 2 < linea.size() && linea[cierra + 2] != 'Z' &&
          linea[cierra + 2] != 'X')
        return false;
    }
    return true;
  };
  while (!std::all_of(suyos.begin(), suyos.end(), ido)) ::usleep(1000);
  const auto pdf = pdfDe(dibuja(documento("", "<p>Dos</p>")));
  EXPECT_NE(pdf.texto.find("Dos"), std::string::npos);
}

TEST_F(ImprentaTest, UnAyudanteEnReposoSeVaAlRato) {
  const auto empieza = prueba::Reloj::now();
  pdfDe(dibuja(documento("", "<p>Uno</p>")));
  const auto suyos = prueba::descendientes();
  ASSERT_FALSE(suyos.empty()) << "no helper at rest";
  EXPECT_TRUE(
      gira([&] { return !algunoVivo(suyos); }, std::chrono::seconds(Taller::kReposoSegundos + 30)))
      << "the helper at rest, or a process of it, is left";
  // A timer in whole seconds may fire up to a second early.
  EXPECT_GE(prueba::Reloj::now() - empieza, std::chrono::seconds(Taller::kReposoSegundos - 1));
}

}  // namespace
}  // namespace orvesta
