// The shell against bare WebKitGTK: start-up to a loaded page, a small bridge round trip and
// a 10 MB "carga". They need a display and a session bus (xvfb-run dbus-run-session); without
// them they are skipped.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/puente.h"
#include "bench/ratio.h"
#include "bridge/datos_ordenes.h"
#include "bridge/despacho.h"
#include "platform/files/archivo.h"
#include "store/custodia.h"
#include "store/datos.h"

namespace orvesta::bench {
namespace {
namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

const bool metaArranque = meta("arranque", 1.2);
const bool metaPuente = meta("puente", 1.1);
const bool metaCarga10 = meta("carga10", 1.3);

bool hayEscritorio() {
  static const bool si = [] {
    if (::geteuid() == 0) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") && gtk_init_check(nullptr, nullptr);
  }();
  return si;
}

template <typename F>
bool gira(F listo, std::chrono::seconds plazo = std::chrono::seconds(60)) {
  const auto fin = Reloj::now() + plazo;
  while (!listo() && Reloj::now() < fin) g_main_context_iteration(nullptr, TRUE);
  return listo();
}

fs::path carpetaTemporal(const char* nombre) {
  std::string plantilla = (fs::temp_directory_path() / (std::string(nombre) + "-XXXXXX")).string();
  return fs::path(::mkdtemp(plantilla.data()));
}

// ---- Start-up: process start to the page's load finished.

// Starts a program and waits for `marca` on its output; returns the seconds it took.
double arranca(const std::vector<std::string>& orden, const std::vector<std::string>& entorno,
               const char* marca) {
  std::vector<char*> argv, envp;
  for (const auto& a : orden) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // This process's environment with `entorno` replacing what it names (the first of two
  // entries with one name is the one a program sees).
  gchar** base = g_get_environ();
  for (const auto& e : entorno) {
    const auto igual = e.find('=');
    base = g_environ_setenv(base, e.substr(0, igual).c_str(), e.c_str() + igual + 1, TRUE);
  }
  std::vector<std::string> todo;
  for (gchar** e = base; *e; ++e) todo.emplace_back(*e);
  g_strfreev(base);
  for (const auto& e : todo) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  GPid pid = 0;
  gint salida = -1;
  const auto t0 = Reloj::now();
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD,
                                nullptr, nullptr, &pid, nullptr, &salida, nullptr, nullptr))
    return -1;
  std::string leido;
  double segundos = -1;
  char bufer[4096];
  for (;;) {
    ssize_t n = ::read(salida, bufer, sizeof bufer);
    if (n <= 0) break;
    leido.append(bufer, static_cast<size_t>(n));
    if (leido.find(marca) != std::string::npos) {
      segundos = std::chrono::duration<double>(Reloj::now() - t0).count();
      break;
    }
  }
  ::kill(pid, SIGTERM);
  ::close(salida);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  g_spawn_close_pid(pid);
  return segundos;
}

std::vector<std::string> entornoComun(const fs::path& datos) {
  return {"TOVEL_DATOS=" + datos.string(), "ORVESTA_RECURSOS=" ORVESTA_FUENTE "/resources",
          "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", "G_MESSAGES_DEBUG=Orvesta"};
}

void mideArranque(benchmark::State& state, std::vector<std::string> orden, const char* marca) {
  if (!hayEscritorio()) return state.SkipWithError("sin pantalla o sin bus de sesión");
  const fs::path datos = carpetaTemporal("orvesta-bench");
  for (auto _ : state) {
    const double s = arranca(orden, entornoComun(datos), marca);
    if (s < 0) return state.SkipWithError("no cargó la página");
    state.SetIterationTime(s);
  }
  fs::remove_all(datos);
}

void arranqueBase(benchmark::State& state) {
  mideArranque(
      state,
      {ORVESTA_CONSTRUCCION "/orvesta_ventana_minima", ORVESTA_FUENTE "/resources/web/index.html"},
      "cargada");
}
void arranqueOrvesta(benchmark::State& state) {
  mideArranque(state, {ORVESTA_CONSTRUCCION "/orvesta"}, "página cargada");
}
BENCHMARK(arranqueBase)
    ->Name("arranque/base")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(arranqueOrvesta)
    ->Name("arranque/orvesta")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// ---- Round trips, measured by the page itself.

void cargaHecha(WebKitWebView*, WebKitLoadEvent e, gpointer p) {
  if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(p) = true;
}

WebKitWebView* nuevaVista(WebKitWebContext* contexto, WebKitUserContentManager* contenido) {
  auto* web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto,
                                           "user-content-manager", contenido, nullptr));
  GtkWidget* ventana = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(ventana), 800, 600);
  gtk_container_add(GTK_CONTAINER(ventana), GTK_WIDGET(web));
  gtk_widget_show_all(ventana);
  bool cargada = false;
  g_signal_connect(web, "load-changed", G_CALLBACK(&cargaHecha), &cargada);
  webkit_web_view_load_html(web, "<!doctype html><html><body></body></html>", "file:///bench/");
  gira([&] { return cargada; });
  g_signal_handlers_disconnect_matched(web, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &cargada);
  return web;
}

// n posts of `mensaje` (a JSON text) in a row; the milliseconds they took, or < 0 on failure.
// With `largo`, each reply must carry a "json" (or be a string) of that length.
double idas(WebKitWebView* web, int n, const std::string& mensaje, long largo = -1) {
  static const char kCuerpo[] = R"js(
    const m = JSON.parse(mensaje);
    const t0 = performance.now();
    for (let i = 0; i < n; i++) {
      const r = await window.webkit.messageHandlers.tovel.postMessage(m);
      if (largo >= 0) {
        const t = typeof r === 'string' ? r : r && r.json;
        if (!t || t.length !== largo) return -1;
      }
    }
    return performance.now() - t0;)js";
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "mensaje", g_variant_new_string(mensaje.c_str()));
  g_variant_builder_add(&args, "{sv}", "n", g_variant_new_int32(n));
  g_variant_builder_add(&args, "{sv}", "largo", g_variant_new_double(static_cast<double>(largo)));
  struct Fin {
    bool hecho = false;
    double ms = -1;
  } fin;
  webkit_web_view_call_async_javascript_function(
      web, kCuerpo, -1, g_variant_builder_end(&args), nullptr, nullptr, nullptr,
      +[](GObject* o, GAsyncResult* r, gpointer p) {
        auto* f = static_cast<Fin*>(p);
        GError* e = nullptr;
        JSCValue* v =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(o), r, &e);
        if (v) {
          f->ms = jsc_value_to_double(v);
          g_object_unref(v);
        } else {
          g_error_free(e);
        }
        f->hecho = true;
      },
      &fin);
  gira([&] { return fin.hecho; });
  return fin.ms;
}

// WebKit's own handler with reply, echoing each message (or answering with a fixed text).
struct Eco {
  std::string respuesta;  // empty: echo the message
  WebKitWebView* web = nullptr;

  Eco() {
    WebKitWebContext* contexto = webkit_web_context_new();
    WebKitUserContentManager* contenido = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(contenido, "tovel",
                                                                           nullptr);
    g_signal_connect(contenido, "script-message-with-reply-received::tovel",
                     G_CALLBACK(&Eco::recibido), this);
    web = nuevaVista(contexto, contenido);
  }
  static gboolean recibido(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* r,
                           gpointer yo) {
    auto* eco = static_cast<Eco*>(yo);
    if (eco->respuesta.empty()) {
      webkit_script_message_reply_return_value(r, valor);
    } else {
      JSCValue* texto = jsc_value_new_string(jsc_value_get_context(valor), eco->respuesta.c_str());
      webkit_script_message_reply_return_value(r, texto);
      g_object_unref(texto);
    }
    return TRUE;
  }
};

// Our bridge: the web-process extension, the host side and the real dispatcher.
struct Nuestro {
  Custodia custodia;
  Despacho despacho;
  std::unique_ptr<Puente> puente;
  WebKitWebView* web = nullptr;

  Nuestro() {
    ponOrdenesDeDatos(despacho, custodia);
    WebKitWebContext* contexto = webkit_web_context_new();
    webkit_web_context_set_web_extensions_directory(contexto, carpetaExtension());
    web = nuevaVista(contexto, webkit_user_content_manager_new());
    puente = std::make_unique<Puente>(web, despacho);
  }
};

// The data folder of this process must be a temporary one: the benchmark writes 10 MB there.
bool carpetaDePrueba() {
  static const bool si = [] {
    if (!std::getenv("TOVEL_DATOS"))
      ::setenv("TOVEL_DATOS", (carpetaTemporal("orvesta-bench") / "Orvesta").c_str(), 1);
    return Datos::carpeta() == fs::path(std::getenv("TOVEL_DATOS"));
  }();
  return si;
}

std::string documento(size_t bytes) {
  std::string d = "{\"rev\":1,\"notas\":[";
  for (size_t i = 0; d.size() < bytes - 64; ++i) {
    if (i) d += ',';
    d +=
        "{\"id\":\"n" + std::to_string(i) + "\",\"t\":\"Llamar a \\\"Ana\\\" por el presupuesto\"}";
  }
  d += "]}";
  return d;
}

constexpr int kIdas = 200;
constexpr char kPequeno[] = R"({"que":"carga"})";

void mideIdas(benchmark::State& state, WebKitWebView* web, const std::string& m, int n,
              long largo) {
  // An iteration's time is that of its whole batch, so that the run's minimum time is reached
  // after a few batches rather than after thousands; the time of one trip is a counter.
  double total = 0;
  for (auto _ : state) {
    const double ms = idas(web, n, m, largo);
    if (ms < 0) return state.SkipWithError("el puente no respondió bien");
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  state.counters["ida_us"] = total * 1000 / n / static_cast<double>(state.iterations());
}

// Small round trips through both bridges in turns, a batch of each per iteration, so that both
// meet the same machine: on a shared one the load changes from one second to the next. The
// ratio is that of the median batches.
void puente(benchmark::State& state) {
  if (!hayEscritorio()) return state.SkipWithError("sin pantalla o sin bus de sesión");
  if (!carpetaDePrueba()) return state.SkipWithError("la carpeta de datos no es temporal");
  static Eco eco;
  static Nuestro nuestro;
  Datos::escribe(R"({"rev":1})");
  std::vector<double> base, orvesta;
  for (auto _ : state) {
    const double b = idas(eco.web, kIdas, kPequeno), o = idas(nuestro.web, kIdas, kPequeno);
    if (b < 0 || o < 0) return state.SkipWithError("el puente no respondió bien");
    base.push_back(b);
    orvesta.push_back(o);
    state.SetIterationTime((b + o) / 1000);
  }
  const auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["base_us"] = mediana(base) * 1000 / kIdas;
  state.counters["orvesta_us"] = mediana(orvesta) * 1000 / kIdas;
  state.counters["ratio"] = mediana(orvesta) / mediana(base);
}
BENCHMARK(puente)->Name("puente")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

constexpr size_t kDiezMegas = 10 * 1000 * 1000;

void carga10Base(benchmark::State& state) {
  if (!hayEscritorio()) return state.SkipWithError("sin pantalla o sin bus de sesión");
  static Eco eco;
  eco.respuesta = documento(kDiezMegas);
  mideIdas(state, eco.web, kPequeno, 1, static_cast<long>(eco.respuesta.size()));
  eco.respuesta.clear();
}
void carga10Orvesta(benchmark::State& state) {
  if (!hayEscritorio()) return state.SkipWithError("sin pantalla o sin bus de sesión");
  if (!carpetaDePrueba()) return state.SkipWithError("la carpeta de datos no es temporal");
  static Nuestro nuestro;
  const std::string d = documento(kDiezMegas);
  Datos::escribe(d);
  mideIdas(state, nuestro.web, kPequeno, 1, static_cast<long>(d.size()));
}
BENCHMARK(carga10Base)
    ->Name("carga10/base")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(carga10Orvesta)
    ->Name("carga10/orvesta")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta::bench
