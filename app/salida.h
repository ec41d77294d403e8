#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/glib/demora.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"

namespace orvesta {

// How the program ends without losing what the page has not stored yet: its changes wait a
// moment before they are stored, and a store that failed waits for its retry. Every way out
// asks the page to store what it holds first and waits for its answer, never longer than
// kPlazo: "Salir de Orvesta" (the menu and the tray), a signal to end (SIGTERM, SIGHUP, SIGINT:
// the session or the system going down), and the desktop's session manager, which asks first
// and is held off while the page stores.
class Salida {
 public:
  static constexpr std::chrono::milliseconds kPlazo{2000};

  // `pagina`: the page's view while the page can be called, else nothing. `termina`: ends the
  // program (the application's quit), once the page has stored.
  Salida(GtkApplication* app, std::function<WebKitWebView*()> pagina,
         std::function<void()> termina);
  ~Salida();
  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;

  // Stores, then ends. Asking again while it stores changes nothing.
  void sal();
  // The application is ending, whichever way it was asked to (the session manager's own
  // quit too): unless sal() stored just now, the page stores first, the main loop running
  // meanwhile.
  void alTerminar();

 private:
  // Asks the page to store everything; `hecho` runs once it has answered, or at the deadline.
  void guarda(std::function<void()> hecho);
  void contestada();
  void alPreguntarFin();

  GtkApplication* app_;
  std::function<WebKitWebView*()> pagina_;
  std::function<void()> termina_;
  std::vector<std::function<void()>> esperan_;  // while a question is out
  Llamada llamada_;
  Demora plazo_;
  Fuente senales_[3];
  guint inhibicion_ = 0;
  bool saliendo_ = false, guardada_ = false;
};

}  // namespace orvesta
