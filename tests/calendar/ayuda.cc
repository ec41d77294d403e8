/*
 * Runs the main loop, builds local times and collects log lines for the calendar tests. Static
 * initialisers set the environment and register the log capture before any test runs. From then on
 * "Orvesta" messages go to one list, guarded by a mutex, that the tests read and empty.
 */
#include "tests/calendar/ayuda.h"

#include <glib.h>

#include <stdlib.h>
#include <time.h>

#include <mutex>

#include <gtest/gtest.h>

#include "calendar/dias.h"

namespace orvesta::prueba {
namespace {

std::mutex cerrojoRegistro;
std::vector<std::string> lineas;

GLogWriterOutput captura(GLogLevelFlags nivel, const GLogField* campos, gsize n, gpointer) {
  std::string dominio, mensaje;
  for (gsize i = 0; i < n; ++i) {
    const std::string clave = campos[i].key;
    const char* valor = static_cast<const char*>(campos[i].value);
    // A negative length marks a null-terminated string; otherwise the value need not end in a null
    // and its length must be used.
    std::string texto = campos[i].length < 0 ? std::string(valor)
                                             : std::string(valor, std::size_t(campos[i].length));
    if (clave == "GLIB_DOMAIN") dominio = std::move(texto);
    if (clave == "MESSAGE") mensaje = std::move(texto);
  }
  if (dominio == "Orvesta") {
    // Log calls may come from a thread other than the test's.
    std::lock_guard<std::mutex> l(cerrojoRegistro);
    lineas.push_back(mensaje);
    return G_LOG_WRITER_HANDLED;
  }
  return g_log_writer_default(nivel, campos, n, nullptr);
}

// Madrid's time zone, so that daylight-saving days are real ones; settings in memory; a logic
// core that hands back the data's "agenda". Set before anything reads them.
[[maybe_unused]] const bool entorno_ = [] {
  ::setenv("TZ", "Europe/Madrid", 1);
  ::tzset();
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("ORVESTA_RECURSOS", ORVESTA_PRUEBA_RECURSOS, 1);
  return true;
}();

struct Captura : ::testing::Environment {
  // GLib lets a program set its writer only once, so a per-test fixture could not do this.
  void SetUp() override { g_log_set_writer_func(captura, nullptr, nullptr); }
};
// GoogleTest owns the environment and deletes it.
[[maybe_unused]] auto* const captura_ = ::testing::AddGlobalTestEnvironment(new Captura);

}  // namespace

bool bombea(const std::function<bool()>& hecho, std::chrono::milliseconds plazo) {
  const auto hasta = std::chrono::steady_clock::now() + plazo;
  while (!hecho()) {
    if (std::chrono::steady_clock::now() > hasta) return false;
    // Sleeps only when nothing was ready, so a condition met by another thread is noticed without
    // waking the loop.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

fecha::Instante en(const std::string& texto) {
  const auto t = dias::lee(texto);
  EXPECT_TRUE(t) << texto;
  // The failed expectation does not stop the test, so a default instant is returned.
  return t.value_or(fecha::Instante{});
}

fecha::Instante hoyMas(int n, const std::string& hora) { return en(diaDeHoyMas(n) + " " + hora); }

std::string diaDeHoyMas(int n) {
  const auto dia = dias::suma(dias::inicio(std::chrono::system_clock::now()), n);
  return dias::texto(dia).substr(0, 10);
}

std::vector<std::string> registro() {
  std::lock_guard<std::mutex> l(cerrojoRegistro);
  return lineas;
}

void vaciaRegistro() {
  std::lock_guard<std::mutex> l(cerrojoRegistro);
  lineas.clear();
}

}  // namespace orvesta::prueba
