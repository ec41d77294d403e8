#include "calendar/centinela_eds.h"

#include <libedataserver/libedataserver.h>

#include <utility>

#include "platform/glib/obrero.h"

namespace orvesta {
namespace {

// A burst of changes gives one notification this long after its first change.
constexpr guint kRafagaMs = 250;

}  // namespace

Centinela::Centinela(std::function<void()> f) : f_(std::move(f)), hilo_([this] { corre(); }) {
  listo_.get_future().wait();
}

Centinela::~Centinela() {
  g_main_context_invoke(
      contexto_.get(),
      +[](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      bucle_);
  hilo_.join();
  // Only once the thread is gone: a burst going out copies `vivo_` there.
  vivo_.reset();  // a call already handed to the main loop is dropped
}

void Centinela::corre() {
  g_main_context_push_thread_default(contexto_.get());
  const guint vigilaRegistro =
      g_bus_watch_name(G_BUS_TYPE_SESSION, eds::kRegistro, G_BUS_NAME_WATCHER_FLAGS_NONE,
                       &Centinela::aparece, &Centinela::desaparece, this, nullptr);
  const guint vigilaFabrica =
      g_bus_watch_name(G_BUS_TYPE_SESSION, eds::kFabrica, G_BUS_NAME_WATCHER_FLAGS_NONE,
                       &Centinela::aparece, &Centinela::desaparece, this, nullptr);
  rehace();
  // What changed before the views were open is read once more.
  pulso(false);
  listo_.set_value();
  g_main_loop_run(bucle_);
  g_bus_unwatch_name(vigilaRegistro);
  g_bus_unwatch_name(vigilaFabrica);
  if (temporizador_) {
    g_source_destroy(temporizador_);
    g_source_unref(std::exchange(temporizador_, nullptr));
  }
  vistas_.clear();
  clientes_.clear();
  registro_.reset();
  while (g_main_context_iteration(contexto_.get(), FALSE)) {
  }
  g_main_context_pop_thread_default(contexto_.get());
  g_main_loop_unref(bucle_);
}

// Opens a view of every enabled calendar. The views report nothing of what is already there.
void Centinela::rehace() {
  vistas_.clear();
  clientes_.clear();
  if (!registro_) {
    registro_ = toma(e_source_registry_new_sync(nullptr, nullptr));
    if (!registro_) return;
    // Not "source-changed": opening a calendar changes its source's connection status.
    for (const char* senal :
         {"source-added", "source-removed", "source-enabled", "source-disabled"})
      g_signal_connect(registro_.get(), senal, G_CALLBACK(&Centinela::cambioDeFuente), this);
  }
  Lista fuentes(e_source_registry_list_enabled(registro_.get(), E_SOURCE_EXTENSION_CALENDAR));
  for (GList* l = fuentes.get(); l; l = l->next) {
    auto* fuente = static_cast<ESource*>(l->data);
    Objeto<ECalClient> c(E_CAL_CLIENT(e_cal_client_connect_sync(
        fuente, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr)));
    if (!c) continue;
    ECalClientView* v = nullptr;
    if (!e_cal_client_get_view_sync(c.get(), "#t", &v, nullptr, nullptr) || !v) continue;
    Objeto<ECalClientView> vista(v);
    e_cal_client_view_set_flags(vista.get(), E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
    for (const char* senal : {"objects-added", "objects-modified", "objects-removed"})
      g_signal_connect(vista.get(), senal, G_CALLBACK(&Centinela::cambioDeCita), this);
    e_cal_client_view_start(vista.get(), nullptr);
    vistas_.push_back(std::move(vista));
    clientes_.push_back(std::move(c));
  }
}

void Centinela::cambioDeCita(ECalClientView*, gpointer, gpointer yo) {
  static_cast<Centinela*>(yo)->pulso(false);
}

void Centinela::cambioDeFuente(ESourceRegistry*, ESource*, gpointer yo) {
  static_cast<Centinela*>(yo)->pulso(true);
}

void Centinela::aparece(GDBusConnection*, const gchar*, const gchar*, gpointer yo) {
  auto* v = static_cast<Centinela*>(yo);
  if (v->perdido_) {
    v->perdido_ = false;
    v->registro_.reset();  // the service started again: everything afresh
    v->pulso(true);
  }
}

void Centinela::desaparece(GDBusConnection*, const gchar*, gpointer yo) {
  static_cast<Centinela*>(yo)->perdido_ = true;
}

void Centinela::pulso(bool rehacer) {
  rehacer_ = rehacer_ || rehacer;
  if (temporizador_) return;
  temporizador_ = g_timeout_source_new(kRafagaMs);
  g_source_set_callback(
      temporizador_,
      +[](gpointer yo) -> gboolean {
        auto* v = static_cast<Centinela*>(yo);
        g_source_unref(std::exchange(v->temporizador_, nullptr));
        if (std::exchange(v->rehacer_, false)) v->rehace();
        Obrero::alPrincipal([f = v->f_, vivo = std::weak_ptr<int>(v->vivo_)] {
          if (!vivo.expired()) f();
        });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(temporizador_, contexto_.get());
}

}  // namespace orvesta
