#include "render/ayudante/dibujo.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/files/archivo.h"
#include "platform/glib/entrega.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"
#include "render/hoja.h"
#include "render/imprenta.h"

namespace orvesta {
namespace {

constexpr int kAncho = 794;  // CSS pixels: A4 at 96 per inch
constexpr int kAltoMinimo = 1122;
constexpr double kEscala = 0.75;  // points per CSS pixel
// The engine lays a printed page out 1.25 times as wide in CSS pixels as the paper is in points,
// and shrinks it onto the paper: a paper of 794 / 1.25 points gets the screen's 794 px layout,
// at 0.8 points per pixel.
constexpr double kPuntosImpresos = 1 / 1.25;

// The engine's page for the tallest document, in whole points, drawn at 0.75 / 0.8.
static_assert((Imprenta::kAltoMaximo + 2 + 1.25) * kPuntosImpresos * (kEscala / kPuntosImpresos) <=
              hoja::kAltoMaximo);

// The document may show what it carries and nothing else: no scripts of its own (they are off
// as well), nothing fetched but data: addresses, no forms, frames or base addresses.
constexpr char kPolitica[] =
    "default-src 'none'; img-src data:; font-src data:; style-src data: 'unsafe-inline'; "
    "media-src data:; script-src 'none'; frame-src 'none'; form-action 'none'; base-uri 'none'";

// The PDF is the page as the screen lays it out, and printing would lay it out for paper. So no
// break property has any say (a user sheet's !important outweighs the document's own), and
// before the measure every style sheet is made to read as it reads on the screen now: each media
// condition becomes "all" or "not all" as it matches here, and the rules for pages go.
constexpr char kSinSaltos[] =
    "*, *::before, *::after, *::marker {"
    "  break-before: auto !important; break-after: auto !important;"
    "  break-inside: auto !important; page-break-before: auto !important;"
    "  page-break-after: auto !important; page-break-inside: auto !important; }";

// The host's own measure, in a world of its own: the sheets made to read as on the screen, then
// the body's height, as the layout grew it once the fonts were ready, and the whole document's,
// which also holds the body's margins. The shadow roots it can see hold sheets too; a sheet it
// cannot read or change is left as it is, and the measure goes on.
constexpr char kMedida[] = R"js(
const fija = (medios) => {
  if (medios && medios.mediaText)
    medios.mediaText = matchMedia(medios.mediaText).matches ? 'all' : 'not all';
};
const recorre = (reglas, duena) => {
  for (let i = reglas.length - 1; i >= 0; --i) {
    const r = reglas[i];
    if (r instanceof CSSPageRule) { duena.deleteRule(i); continue; }
    if (r instanceof CSSImportRule) { fija(r.media); if (r.styleSheet) hoja(r.styleSheet); continue; }
    if (r instanceof CSSMediaRule) fija(r.media);
    if (r.cssRules) recorre(r.cssRules, r);
  }
};
const hoja = (h) => {
  try { fija(h.media); recorre(h.cssRules, h); } catch (e) {}  // a sheet it may not read
};
const raices = [document];
for (const e of document.querySelectorAll('*')) if (e.shadowRoot) raices.push(e.shadowRoot);
for (const raiz of raices) {
  for (const h of raiz.styleSheets) hoja(h);
  for (const h of raiz.adoptedStyleSheets || []) hoja(h);
}
await document.fonts.ready;
return [document.body ? document.body.scrollHeight : 0, document.documentElement.scrollHeight];
)js";

// The helper's one web context: ephemeral, without extensions, and with no proxy to look up.
WebKitWebContext* contexto() {
  static WebKitWebContext* c = [] {
    WebKitWebContext* nuevo = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(nuevo, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_website_data_manager_set_network_proxy_settings(
        webkit_web_context_get_website_data_manager(nuevo), WEBKIT_NETWORK_PROXY_MODE_NO_PROXY,
        nullptr);
    return nuevo;
  }();
  return c;
}

// What the engine does on a document's word without fetching it, which the content security
// policy therefore never sees: connections opened ahead, names looked up ahead, early fetches.
constexpr const char* kAdelantos[] = {"LinkPreconnect", "LinkPreconnectEarlyHints",
                                      "LinkDNSPrefetch", "LinkPrefetch", "LinkPreload"};

// The document's scripts stay off; the host's own measure still runs. Nothing is fetched ahead.
Objeto<WebKitSettings> ajustes() {
  Objeto<WebKitSettings> a = toma(webkit_settings_new_with_settings(
      "enable-javascript-markup", FALSE, "print-backgrounds", TRUE, nullptr));
  WebKitFeatureList* todas = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(todas); ++i) {
    WebKitFeature* f = webkit_feature_list_get(todas, i);
    for (const char* adelanto : kAdelantos)
      if (g_str_equal(webkit_feature_get_identifier(f), adelanto))
        webkit_settings_set_feature_enabled(a.get(), f, FALSE);
  }
  webkit_feature_list_unref(todas);
  return a;
}

double numero(JSCValue* lista, guint i) {
  Objeto<JSCValue> v = toma(jsc_value_object_get_property_at_index(lista, i));
  return v && jsc_value_is_number(v.get()) ? jsc_value_to_double(v.get()) : 0;
}

}  // namespace

struct Dibujo::Obra {
  Entrega<std::optional<std::string>> entrega;
  GtkWidget* ventana = nullptr;  // the off-screen window; it holds the web view
  WebKitWebView* web = nullptr;
  Objeto<WebKitPrintOperation> impresion;
  Llamada llamada;
  Fuente otra;
  bool navegada = false;  // our own load has been let through
  bool cargada = false;
  double alto = kAltoMinimo;   // the page's height in CSS pixels
  double papel = kAltoMinimo;  // the paper's height in CSS pixels
  bool reintentada = false;
  std::string carpeta;  // where the engine prints to

  Obra(std::string_view documento, Fin f);
  ~Obra();

  void acaba(std::optional<std::string> pdf);
  void mide();
  void medida(GObject* fuente, GAsyncResult* r);
  void imprime();
  void impresa();

  static gboolean decide(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t,
                         gpointer yo);
  static void cambio(WebKitWebView*, WebKitLoadEvent e, gpointer yo);
  static gboolean fallo(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer yo);
  static void muerto(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer yo);
};

Dibujo::Obra::Obra(std::string_view documento, Fin f) : entrega(std::move(f)) {
  Objeto<WebKitSettings> suyos = ajustes();
  Objeto<WebKitUserContentManager> contenido = toma(webkit_user_content_manager_new());
  WebKitUserStyleSheet* sinSaltos =
      webkit_user_style_sheet_new(kSinSaltos, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(contenido.get(), sinSaltos);
  webkit_user_style_sheet_unref(sinSaltos);

  web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto(), "settings",
                                     suyos.get(), "user-content-manager", contenido.get(),
                                     "default-content-security-policy", kPolitica, nullptr));
  ventana = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(ventana), kAncho, kAltoMinimo);
  gtk_widget_set_size_request(GTK_WIDGET(web), kAncho, kAltoMinimo);
  gtk_container_add(GTK_CONTAINER(ventana), GTK_WIDGET(web));
  gtk_widget_show_all(ventana);

  g_signal_connect(web, "decide-policy", G_CALLBACK(&Obra::decide), this);
  g_signal_connect(web, "load-changed", G_CALLBACK(&Obra::cambio), this);
  g_signal_connect(web, "load-failed", G_CALLBACK(&Obra::fallo), this);
  g_signal_connect(web, "web-process-terminated", G_CALLBACK(&Obra::muerto), this);

  // With its length: a NUL inside the document is the engine's to read, not the end of it. The
  // engine never ends a load of no bytes at all, so an empty document goes as the empty text.
  if (documento.empty()) {
    webkit_web_view_load_html(web, "", nullptr);
  } else {
    Bytes bytes(g_bytes_new(documento.data(), documento.size()));
    webkit_web_view_load_bytes(web, bytes.get(), "text/html", "UTF-8", nullptr);
  }
}

Dibujo::Obra::~Obra() {
  if (impresion) g_signal_handlers_disconnect_by_data(impresion.get(), this);
  impresion.reset();
  if (web) g_signal_handlers_disconnect_by_data(web, this);
  if (ventana) gtk_widget_destroy(ventana);
  if (!carpeta.empty()) {
    g_remove((carpeta + "/hoja.pdf").c_str());
    g_rmdir(carpeta.c_str());
  }
}

// Ends the work once; `fin` runs from the main loop, never inside WebKit's own signals, so it
// may drop the renderer.
void Dibujo::Obra::acaba(std::optional<std::string> pdf) {
  if (entrega.dada()) return;
  otra.quita();
  llamada.cancela();
  entrega.da(std::move(pdf));
}

gboolean Dibujo::Obra::decide(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t,
                              gpointer yo) {
  auto* o = static_cast<Obra*>(yo);
  if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    webkit_policy_decision_use(d);
  } else if (t == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !o->navegada) {
    o->navegada = true;  // the document itself
    webkit_policy_decision_use(d);
  } else {
    webkit_policy_decision_ignore(d);
  }
  return TRUE;
}

void Dibujo::Obra::cambio(WebKitWebView*, WebKitLoadEvent e, gpointer yo) {
  auto* o = static_cast<Obra*>(yo);
  if (e != WEBKIT_LOAD_FINISHED || o->entrega.dada() || o->cargada) return;
  o->cargada = true;
  o->mide();
}

gboolean Dibujo::Obra::fallo(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer yo) {
  auto* o = static_cast<Obra*>(yo);
  // A refused navigation after ours is only that; before it, the document is lost.
  if (!o->cargada) o->acaba(std::nullopt);
  return TRUE;
}

void Dibujo::Obra::muerto(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer yo) {
  static_cast<Obra*>(yo)->acaba(std::nullopt);
}

void Dibujo::Obra::mide() {
  auto c = llamada.empieza([this](GObject* f, GAsyncResult* r) { medida(f, r); });
  webkit_web_view_call_async_javascript_function(web, kMedida, -1, nullptr, "orvesta-imprenta",
                                                 nullptr, c.cancelable, c.listo, c.dato);
}

void Dibujo::Obra::medida(GObject* fuente, GAsyncResult* r) {
  Error error;
  Objeto<JSCValue> valor = toma(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(fuente), r, fuera(error)));
  double cuerpo = 0, todo = 0;
  if (valor && jsc_value_is_array(valor.get())) {
    cuerpo = numero(valor.get(), 0);
    todo = numero(valor.get(), 1);
  }
  // A failed or odd measure is no failure: the page is then A4.
  if (!std::isfinite(cuerpo)) cuerpo = 0;
  if (!std::isfinite(todo)) todo = 0;
  // The body's height leaves out where the body starts: its margins, and a first child's margin
  // that collapses through it. Measured alone it cuts the last line off every document with a
  // margin, so the page is as tall as the whole document when that is taller.
  alto = std::max({std::ceil(cuerpo), std::ceil(todo), double{kAltoMinimo}});
  // Print layout is not screen layout: a paper exactly as tall as the document spills its last
  // pixel onto a second page, so the paper is a little taller; the last step cuts it to size.
  papel = alto + 2;
  if (alto > Imprenta::kAltoMaximo) return acaba(std::nullopt);
  imprime();
}

void Dibujo::Obra::imprime() {
  if (carpeta.empty()) {
    Error error;
    Propio<gchar> hecha(g_dir_make_tmp("orvesta-imprenta-XXXXXX", fuera(error)));
    if (!hecha) return acaba(std::nullopt);
    carpeta = hecha.get();
  }
  Propio<gchar> uri(g_filename_to_uri((carpeta + "/hoja.pdf").c_str(), nullptr, nullptr));
  if (!uri) return acaba(std::nullopt);

  Objeto<GtkPrintSettings> ajustes = toma(gtk_print_settings_new());
  // GTK's file printer, under the name it has in the user's language.
  gtk_print_settings_set_printer(ajustes.get(), g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(ajustes.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(ajustes.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());

  GtkPaperSize* papelGtk = gtk_paper_size_new_custom("orvesta", "Orvesta", kAncho * kPuntosImpresos,
                                                     papel * kPuntosImpresos, GTK_UNIT_POINTS);
  Objeto<GtkPageSetup> pagina = toma(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(pagina.get(), papelGtk);
  gtk_paper_size_free(papelGtk);
  gtk_page_setup_set_orientation(pagina.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(pagina.get(), 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(pagina.get(), 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(pagina.get(), 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(pagina.get(), 0, GTK_UNIT_POINTS);

  if (impresion) g_signal_handlers_disconnect_by_data(impresion.get(), this);
  impresion = toma(webkit_print_operation_new(web));
  webkit_print_operation_set_print_settings(impresion.get(), ajustes.get());
  webkit_print_operation_set_page_setup(impresion.get(), pagina.get());
  g_signal_connect(impresion.get(), "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer yo) {
                     static_cast<Obra*>(yo)->impresa();
                   }),
                   this);
  g_signal_connect(impresion.get(), "failed",
                   G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer yo) {
                     static_cast<Obra*>(yo)->acaba(std::nullopt);
                   }),
                   this);
  webkit_print_operation_print(impresion.get());
}

void Dibujo::Obra::impresa() {
  if (entrega.dada()) return;  // "failed" came first; "finished" follows it
  std::string pdf;
  try {
    pdf = archivo::lee(carpeta + "/hoja.pdf");
  } catch (const std::system_error&) {
    return acaba(std::nullopt);
  }
  const int n = hoja::paginas(pdf);
  if (n > 1 && !reintentada) {
    // The print layout came out taller than the screen's: once more on paper for all of it.
    // Not from inside the print operation's own signal, which the new one replaces.
    reintentada = true;
    papel *= n;
    otra = Fuente(g_idle_add(
        +[](gpointer yo) -> gboolean {
          auto* o = static_cast<Obra*>(yo);
          o->otra.olvida();
          o->imprime();
          return G_SOURCE_REMOVE;
        },
        this));
    return;
  }
  // The engine rounds its page's size to whole points, so the page's width does not give the
  // scale: its content is laid out at exactly kPuntosImpresos points per pixel.
  acaba(hoja::redibuja(pdf, kAncho * kEscala, alto * kEscala, kEscala / kPuntosImpresos));
}

Dibujo::Dibujo(std::string_view documento, Fin fin)
    : obra_(std::make_unique<Obra>(documento, std::move(fin))) {}

Dibujo::~Dibujo() = default;

}  // namespace orvesta
