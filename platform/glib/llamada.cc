#include "platform/glib/llamada.h"

#include <utility>

namespace orvesta {

struct Llamada::Pendiente {
  Fin fin;
  std::weak_ptr<int> testigo;
  Objeto<GCancellable> cancelable;  // kept so a late completion can tell it was cancelled
};

Llamada::Llamada() : cancelable_(toma(g_cancellable_new())), enCurso_(std::make_shared<int>(0)) {}

Llamada::~Llamada() { g_cancellable_cancel(cancelable_.get()); }

Llamada::Comienzo Llamada::empieza(Fin fin) {
  auto* p = new Pendiente{std::move(fin), enCurso_, comparte(cancelable_.get())};
  ++*enCurso_;
  return {cancelable_.get(), &Llamada::listo, p};
}

void Llamada::cancela() {
  g_cancellable_cancel(cancelable_.get());
  cancelable_ = toma(g_cancellable_new());
  // The calls in flight keep the old witness; they must find it gone.
  enCurso_ = std::make_shared<int>(0);
}

void Llamada::listo(GObject* fuente, GAsyncResult* resultado, gpointer dato) {
  std::unique_ptr<Pendiente> p(static_cast<Pendiente*>(dato));
  std::shared_ptr<int> testigo = p->testigo.lock();
  if (!testigo || g_cancellable_is_cancelled(p->cancelable.get())) {
    // Still finish nothing: the result goes with the call; GLib frees it after we return.
    return;
  }
  --*testigo;
  Fin fin = std::move(p->fin);
  p.reset();  // what the completion captured may be released by the completion itself
  fin(fuente, resultado);
}

}  // namespace orvesta
