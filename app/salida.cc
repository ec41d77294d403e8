#include "app/salida.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace orvesta {
namespace {

// An older page without it has nothing waiting to be stored.
constexpr char kGuardaTodo[] =
    "return typeof guardaTodo === 'function' ? await guardaTodo() : true;";

}  // namespace

Salida::Salida(GtkApplication* app, std::function<WebKitWebView*()> pagina,
               std::function<void()> termina)
    : app_(app), pagina_(std::move(pagina)), termina_(std::move(termina)) {
  // GTK then tells the desktop's session manager about us, and hears when the session ends.
  g_object_set(app_, "register-session", TRUE, nullptr);
  g_signal_connect(app_, "query-end", G_CALLBACK(+[](GtkApplication*, gpointer yo) {
                     static_cast<Salida*>(yo)->alPreguntarFin();
                   }),
                   this);
  int i = 0;
  for (int senal : {SIGTERM, SIGHUP, SIGINT})
    senales_[i++] = Fuente(g_unix_signal_add(
        senal,
        +[](gpointer yo) -> gboolean {
          static_cast<Salida*>(yo)->sal();
          return G_SOURCE_CONTINUE;
        },
        this));
}

Salida::~Salida() {
  g_signal_handlers_disconnect_by_data(app_, this);
  if (inhibicion_) gtk_application_uninhibit(app_, inhibicion_);
}

void Salida::sal() {
  if (saliendo_) return;
  saliendo_ = true;
  guarda([this] {
    guardada_ = true;
    termina_();
  });
}

void Salida::alTerminar() {
  if (guardada_) return;
  bool hecho = false;
  guarda([&hecho] { hecho = true; });
  while (!hecho) g_main_context_iteration(nullptr, TRUE);
  guardada_ = true;
}

void Salida::alPreguntarFin() {
  // The session waits for us while the page stores; a session that goes on (the user changed
  // their mind) finds us as before.
  if (!inhibicion_)
    inhibicion_ = gtk_application_inhibit(app_, nullptr, GTK_APPLICATION_INHIBIT_LOGOUT,
                                          "Guardando tus datos");
  guarda([this] {
    if (inhibicion_) gtk_application_uninhibit(app_, std::exchange(inhibicion_, 0));
  });
}

void Salida::guarda(std::function<void()> hecho) {
  esperan_.push_back(std::move(hecho));
  if (esperan_.size() > 1) return;  // one question to the page at a time
  WebKitWebView* web = pagina_();
  if (!web) return contestada();  // no page to lose anything
  plazo_.pide(kPlazo, [this] {
    g_debug("salida: la página no contestó a tiempo");
    llamada_.cancela();
    contestada();
  });
  const auto c = llamada_.empieza([this](GObject* fuente, GAsyncResult* r) {
    Error error;
    Objeto<JSCValue> valor = toma(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(fuente), r, fuera(error)));
    if (!valor || !jsc_value_to_boolean(valor.get()))
      g_debug("salida: la página no ha podido guardarlo todo");
    contestada();
  });
  webkit_web_view_call_async_javascript_function(web, kGuardaTodo, -1, nullptr, nullptr, nullptr,
                                                 c.cancelable, c.listo, c.dato);
}

void Salida::contestada() {
  plazo_.cancela();
  for (auto& f : std::exchange(esperan_, {})) f();
}

}  // namespace orvesta
