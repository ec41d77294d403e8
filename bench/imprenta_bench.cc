// The whole render of a document five A4 pages tall against WebKit's own print of the same
// document to a PDF file: a fresh view, the load, one print. Needs a display (xvfb-run).
// Orvesta draws in a helper process of its own: "imprenta" meets the helper at rest from the
// document before, as a second document soon after a first does; "imprenta_en_frio" starts a new
// helper for every document, as the first one after a while does.
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "platform/files/archivo.h"
#include "render/imprenta.h"

namespace orvesta::bench {
namespace {
using Reloj = std::chrono::steady_clock;

const bool metaImprenta = meta("imprenta", 1.5);
const bool metaEnFrio = meta("imprenta_en_frio", 3.5);

bool hayPantalla() {
  static const bool si = [] {
    if (::geteuid() == 0) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    return gtk_init_check(nullptr, nullptr);
  }();
  return si;
}

template <typename F>
bool gira(F listo) {
  const auto fin = Reloj::now() + std::chrono::seconds(60);
  while (!listo() && Reloj::now() < fin) g_main_context_iteration(nullptr, TRUE);
  return listo();
}

// A quote: a heading, a table of items and notes, 5 × 1122 px tall in all.
std::string presupuesto() {
  std::string filas;
  for (int i = 1; i <= 120; ++i)
    filas += "<tr><td>" + std::to_string(i) + "</td><td>Sesión de fotos, edición y entrega " +
             std::to_string(i) + "</td><td>" + std::to_string(40 + i) + ",00 €</td></tr>";
  return "<!doctype html><html><head><meta charset=utf-8><style>"
         "@font-face{font-family:U;src:url(FUENTE) format('woff2')}"
         "body{margin:0;font-family:U,sans-serif;font-size:15px}"
         "main{height:5610px;padding:40px;box-sizing:border-box}"
         "td{padding:4px 8px;border-bottom:1px solid #ccc}</style></head><body><main>"
         "<h1>Presupuesto</h1><p>Para Ana García, boda del 12 de junio.</p><table>" +
         filas + "</table></main></body></html>";
}

const std::string& documento() {
  static const std::string d =
      conTipografia(presupuesto(), archivo::lee(ORVESTA_FUENTE "/resources/web/urbanist.woff2"));
  return d;
}

// WebKit alone: a view in a context of its own, the load, a print of one paper as tall as the
// document to a file.
bool imprimeWebKit(const std::string& archivo) {
  static WebKitWebContext* contexto = webkit_web_context_new_ephemeral();
  auto* web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, nullptr));
  GtkWidget* ventana = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(ventana), 794, 1122);
  gtk_container_add(GTK_CONTAINER(ventana), GTK_WIDGET(web));
  gtk_widget_show_all(ventana);
  struct Estado {
    bool cargada = false, hecha = false, bien = false;
  } e;
  g_signal_connect(web, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent ev, gpointer p) {
                     if (ev == WEBKIT_LOAD_FINISHED) static_cast<Estado*>(p)->cargada = true;
                   }),
                   &e);
  webkit_web_view_load_html(web, documento().c_str(), nullptr);
  gira([&] { return e.cargada; });

  WebKitPrintOperation* op = webkit_print_operation_new(web);
  GtkPrintSettings* ajustes = gtk_print_settings_new();
  gtk_print_settings_set_printer(ajustes, g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(archivo.c_str(), nullptr, nullptr);
  gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  GtkPaperSize* papel =
      gtk_paper_size_new_custom("bench", "bench", 635.2, 5612 * 0.8, GTK_UNIT_POINTS);
  GtkPageSetup* pagina = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(pagina, papel);
  gtk_paper_size_free(papel);
  for (auto margen : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                      gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin})
    margen(pagina, 0, GTK_UNIT_POINTS);
  webkit_print_operation_set_print_settings(op, ajustes);
  webkit_print_operation_set_page_setup(op, pagina);
  g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer p) {
                     auto* es = static_cast<Estado*>(p);
                     es->bien = !es->hecha;
                     es->hecha = true;
                   }),
                   &e);
  g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer p) {
                     static_cast<Estado*>(p)->hecha = true;
                   }),
                   &e);
  webkit_print_operation_print(op);
  gira([&] { return e.hecha; });
  g_signal_handlers_disconnect_by_data(op, &e);
  g_object_unref(op);
  g_object_unref(ajustes);
  g_object_unref(pagina);
  gtk_widget_destroy(ventana);
  return e.bien;
}

bool imprimeOrvesta() {
  std::optional<std::string> pdf;
  bool hecha = false;
  Imprenta imprenta(presupuesto(), [&](std::optional<std::string> p) {
    pdf = std::move(p);
    hecha = true;
  });
  gira([&] { return hecha; });
  return pdf.has_value();
}

// Ends the helper at rest, and waits until it is gone: the next document starts a new one.
void sinAyudanteEnReposo() {
  std::vector<pid_t> suyos;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream f(e.path() / "stat");
    std::string linea;
    if (!std::getline(f, linea)) continue;
    const size_t abre = linea.find('('), cierra = linea.rfind(')');
    if (abre == std::string::npos || cierra == std::string::npos) continue;
    const std::string nombre = linea.substr(abre + 1, cierra - abre - 1);
    std::istringstream resto(linea.substr(cierra + 2));
    char estado = 0;
    pid_t padre = 0;
    resto >> estado >> padre;
    if (padre == ::getpid() && estado != 'Z' && std::string("orvesta-imprenta").starts_with(nombre))
      suyos.push_back(std::stoi(e.path().filename()));
  }
  for (pid_t p : suyos) ::kill(-p, SIGKILL);  // its process group: WebKit's processes too
  for (pid_t p : suyos)
    while (::kill(-p, 0) == 0) g_main_context_iteration(nullptr, FALSE);
}

void imprentaBench(benchmark::State& estado) {
  if (!hayPantalla()) return estado.SkipWithError("sin pantalla");
  gchar* carpeta = g_dir_make_tmp("orvesta-bench-XXXXXX", nullptr);
  const std::string archivo = std::string(carpeta) + "/webkit.pdf";
  bool bien = imprimeWebKit(archivo) && imprimeOrvesta();  // both warm
  if (bien)
    compara(
        estado, [&] { bien = imprimeWebKit(archivo) && bien; },
        [&] { bien = imprimeOrvesta() && bien; });
  g_remove(archivo.c_str());
  g_rmdir(carpeta);
  g_free(carpeta);
  if (!bien) estado.SkipWithError("un PDF no salió");
}
BENCHMARK(imprentaBench)
    ->Name("imprenta")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void imprentaEnFrioBench(benchmark::State& estado) {
  if (!hayPantalla()) return estado.SkipWithError("sin pantalla");
  gchar* carpeta = g_dir_make_tmp("orvesta-bench-XXXXXX", nullptr);
  const std::string archivo = std::string(carpeta) + "/webkit.pdf";
  bool bien = imprimeWebKit(archivo);
  if (bien)
    compara(
        estado, sinAyudanteEnReposo, [&] { bien = imprimeWebKit(archivo) && bien; },
        [&] { bien = imprimeOrvesta() && bien; });
  g_remove(archivo.c_str());
  g_rmdir(carpeta);
  g_free(carpeta);
  if (!bien) estado.SkipWithError("un PDF no salió");
}
BENCHMARK(imprentaEnFrioBench)
    ->Name("imprenta_en_frio")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta::bench
