#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/glib/gobjeto.h"

namespace orvesta {

// The owner of asynchronous GLib calls (`g_dbus_connection_call`, `soup_session_send_async`,
// `secret_password_lookup`, ...): each call gets the owner's cancellable and a completion that
// runs at most once, in the thread-default main context the call was started in. When the owner
// goes, or `cancela` is called, the calls in flight are cancelled and their completions never run:
// nothing can call back into an object that is gone.
//
//   auto c = llamada_.empieza([this](GObject* fuente, GAsyncResult* r) { ... _finish(...) ...; });
//   g_dbus_connection_call(bus, ..., c.cancelable, c.listo, c.dato);
class Llamada {
 public:
  using Fin = std::function<void(GObject* fuente, GAsyncResult* resultado)>;

  // What the GLib call takes: pass the three on exactly once.
  struct Comienzo {
    GCancellable* cancelable;
    GAsyncReadyCallback listo;
    gpointer dato;
  };

  Llamada();
  ~Llamada();
  Llamada(const Llamada&) = delete;
  Llamada& operator=(const Llamada&) = delete;

  // Registers one call in flight; several may be in flight at once.
  Comienzo empieza(Fin fin);

  // Cancels every call in flight (their completions will not run); later calls start afresh.
  void cancela();

  // How many calls are in flight and still to be completed.
  int enCurso() const { return *enCurso_; }

  // The cancellable of the calls started now, for calls that take one but no callback.
  GCancellable* cancelable() const { return cancelable_.get(); }

 private:
  struct Pendiente;
  static void listo(GObject* fuente, GAsyncResult* resultado, gpointer dato);

  Objeto<GCancellable> cancelable_;
  // Lives while the owner does; a call's completion runs only while its witness is alive.
  std::shared_ptr<int> enCurso_;
};

}  // namespace orvesta
