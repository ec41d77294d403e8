#include "app/politicas.h"

#include <system_error>
#include <utility>

#include "app/puente.h"
#include "bridge/extension/acceso.h"
#include "platform/glib/gobjeto.h"
#include "store/recursos.h"
#include "store/registro.h"

namespace orvesta {
namespace {
bool esArchivo(const char* uri) {
  const char* esquema = uri ? g_uri_peek_scheme(uri) : nullptr;
  return esquema && g_str_equal(esquema, "file");
}

// The page's folder, where it may read (see bridge/extension).
const std::string& carpetaWeb() {
  static const std::string carpeta = tovel::carpetaCanonica(paginaWeb().parent_path().string());
  return carpeta;
}
}  // namespace

std::filesystem::path paginaWeb() {
  std::error_code ec;
  // A relative resources folder is taken from where the program was started.
  return (std::filesystem::absolute(recursos(), ec) / "web" / "index.html").lexically_normal();
}

// WebKit ends a failed load as "finished" too, after showing a page of its own. A load that
// failed is not a finished navigation, and the page that was there stays.
void Politicas::cambioDeCarga(WebKitWebView*, WebKitLoadEvent evento, gpointer yo) {
  auto* p = static_cast<Politicas*>(yo);
  if (evento == WEBKIT_LOAD_STARTED) p->fallida_ = false;
  if (evento != WEBKIT_LOAD_FINISHED) return;
  if (!std::exchange(p->fallida_, false)) p->acciones_.cargada();
}

gboolean Politicas::fallo(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer yo) {
  g_debug("carga fallida: %s: %s", uri, error->message);
  static_cast<Politicas*>(yo)->fallida_ = true;
  return TRUE;  // no error page in place of the page
}

void Politicas::terminado(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer yo) {
  static_cast<Politicas*>(yo)->procesoMuerto();
}

// Only file URLs, in the main frame and in sub-frames alike; the page opens anything else
// through the bridge. A file outside the page's folder could not be read anyway: going
// there is refused here, so that the page stays as it is.
gboolean Politicas::decide(WebKitWebView*, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType tipo, gpointer) {
  if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navegacion = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* accion =
      webkit_navigation_policy_decision_get_navigation_action(navegacion);
  WebKitURIRequest* peticion = accion ? webkit_navigation_action_get_request(accion) : nullptr;
  const char* uri = peticion ? webkit_uri_request_get_uri(peticion) : nullptr;
  if (esArchivo(uri) && tovel::puedeLeer(uri, carpetaWeb())) {
    webkit_policy_decision_use(decision);
  } else {
    g_debug("navegación rechazada");
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The page's alert, confirm and prompt show nothing: they answer at once, as if the user
// had said OK to an alert and cancelled the others. Leaving the page is never held up.
gboolean Politicas::dialogo(WebKitWebView*, WebKitScriptDialog* d, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(d)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(d, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(d, TRUE);
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      break;
  }
  return TRUE;
}

void Politicas::elegido(GtkNativeDialog* d, gint respuesta, gpointer p) {
  auto* peticion = static_cast<WebKitFileChooserRequest*>(p);
  Propio<> nombre(respuesta == GTK_RESPONSE_ACCEPT
                      ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))
                      : nullptr);
  if (nombre) {
    const char* archivos[] = {nombre.get(), nullptr};
    webkit_file_chooser_request_select_files(peticion, archivos);
  } else {
    webkit_file_chooser_request_cancel(peticion);
  }
  g_object_unref(peticion);
  g_object_unref(d);
}

// Images only, one file, through the desktop's own chooser attached to the window.
gboolean Politicas::eligeArchivo(WebKitWebView*, WebKitFileChooserRequest* peticion, gpointer yo) {
  GtkFileChooserNative* dialogo =
      gtk_file_chooser_native_new(nullptr, static_cast<Politicas*>(yo)->acciones_.ventana(),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* selector = GTK_FILE_CHOOSER(dialogo);
  gtk_file_chooser_set_select_multiple(selector, FALSE);
  GtkFileFilter* imagenes = gtk_file_filter_new();
  gtk_file_filter_add_mime_type(imagenes, "image/*");
  gtk_file_chooser_set_filter(selector, imagenes);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogo), TRUE);
  g_object_ref(peticion);
  g_signal_connect(dialogo, "response", G_CALLBACK(&Politicas::elegido), peticion);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
  return TRUE;
}

WebKitWebView* creaVista() {
  WebKitWebContext* contexto = webkit_web_context_get_default();
  webkit_web_context_set_web_extensions_directory(contexto, carpetaExtension());
  // WebKit resolves the home folder to check the path against it and crashes when there is
  // none (a user whose home was never made): then the page's folder is left to its defaults.
  if (g_file_test(g_get_home_dir(), G_FILE_TEST_IS_DIR))
    webkit_web_context_add_path_to_sandbox(contexto, carpetaWeb().c_str(), TRUE);
  // The page's process lets the page read its own folder and no other.
  webkit_web_context_set_web_extensions_initialization_user_data(
      contexto, g_variant_new_bytestring(carpetaWeb().c_str()));
  // The page speaks Spanish, and so do its pickers and Intl whatever the desktop's locale.
  static const gchar* const idiomas[] = {"es-ES", nullptr};
  webkit_web_context_set_preferred_languages(contexto, idiomas);

  auto* web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(contexto));
  g_object_ref_sink(web);  // ours for the whole process, like the window
  const GdkRGBA negro = {0, 0, 0, 1};
  webkit_web_view_set_background_color(web, &negro);
  return web;
}

Politicas::Politicas(WebKitWebView* web, Acciones acciones)
    : web_(web), acciones_(std::move(acciones)) {
  g_signal_connect(web_, "load-changed", G_CALLBACK(&Politicas::cambioDeCarga), this);
  g_signal_connect(web_, "load-failed", G_CALLBACK(&Politicas::fallo), this);
  g_signal_connect(web_, "web-process-terminated", G_CALLBACK(&Politicas::terminado), this);
  g_signal_connect(web_, "decide-policy", G_CALLBACK(&Politicas::decide), this);
  g_signal_connect(web_, "run-file-chooser", G_CALLBACK(&Politicas::eligeArchivo), this);
  g_signal_connect(web_, "script-dialog", G_CALLBACK(&Politicas::dialogo), this);
}

Politicas::~Politicas() { g_signal_handlers_disconnect_by_data(web_, this); }

void Politicas::procesoMuerto() {
  acciones_.muerta();
  const auto d = reanimacion_.muerte(Reanimacion::Reloj::now());
  if (d.avisa)
    registro::escribe(
        "Orvesta: el proceso de la página se cierra una y otra vez; se recargará cada vez más "
        "despacio");
  g_debug("recarga del proceso web en %lld ms", static_cast<long long>(d.demora.count()));
  if (d.demora.count() == 0) {
    reanima_.cancela();
    webkit_web_view_reload(web_);
    return;
  }
  reanima_.pide(d.demora, [this] { webkit_web_view_reload(web_); });
}

}  // namespace orvesta
