#pragma once

#include <glib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/imprenta.h"
#include "tests/render/pdf.h"

// What the renderer's tests share: rendering a document and waiting for it on the main loop, and
// the faults they lay on the helper and on WebKit's processes (tests/render/averia.c).
namespace orvesta::prueba {

using Reloj = std::chrono::steady_clock;

// A document of one style sheet and a body.
std::string documento(const std::string& estilo, const std::string& cuerpo);

// Spins the main loop until `listo`, for at most `plazo`. The loop wakes every few milliseconds
// besides, for a `listo` that looks at other processes.
template <typename F>
bool gira(F listo, std::chrono::seconds plazo = std::chrono::seconds(60)) {
  const auto fin = Reloj::now() + plazo;
  const guint despertador = g_timeout_add(
      20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!listo() && Reloj::now() < fin) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(despertador);
  return listo();
}

// Spins the main loop for `tanto`, whatever comes.
void giraDurante(std::chrono::milliseconds tanto);

// A process, by its number and when it started (a number alone may be used again).
struct Proceso {
  pid_t pid = 0;
  unsigned long long inicio = 0;
  std::string nombre;
  bool vivo() const;  // neither gone nor a zombie
};

// The processes this one started, and what they started in turn, as they are now.
std::vector<Proceso> descendientes();
// Those of them that are renderer's helpers.
std::vector<Proceso> ayudantes();

class ImprentaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  struct Resultado {
    int llamadas = 0;
    std::optional<std::string> pdf;
  };

  // Renders and waits for the one call of `fin`.
  static Resultado dibuja(const std::string& html,
                          const std::filesystem::path& tipografia = ORVESTA_TIPOGRAFIA_WOFF2);
  // The PDF of a render that must have given one.
  static Pdf pdfDe(const Resultado& r);

  // Lays a fault (see averia.c) on the processes started from now on; TearDown lifts them all.
  static void averia(const std::string& cual);
  // Lifts every fault laid.
  static void sinAverias();
  // Whether a fault for one program is still there, untaken.
  static bool sigue(const std::string& cual);
  // Ends the helper at rest, if one is, so that the next document starts a new one (which the
  // faults laid for a program's start then reach). Only while nothing is being drawn.
  static void sinAyudanteEnReposo();

 private:
  static std::filesystem::path averias_;
};

}  // namespace orvesta::prueba
