#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ai/ia.h"
#include "app/archivos.h"
#include "app/pagina.h"
#include "app/puente.h"
#include "bridge/despacho.h"
#include "menubar/avisos.h"
#include "menubar/barra.h"
#include "platform/ajustes.h"
#include "platform/atajo.h"
#include "platform/demora.h"
#include "platform/gobjeto.h"
#include "platform/llavero_secreto.h"
#include "platform/pide_clave_gtk.h"
#include "platform/vigia.h"
#include "store/almacen.h"

namespace orvesta {

// The page: "web/index.html" in the resources, as an absolute path.
std::filesystem::path paginaWeb();

// The one application object: launch, the main window and its page, the bridge, the watcher
// and the refresh, the web view's policies and the main menu. Lives for the whole process.
class App {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Runs the application; returns the exit status.
  int corre(int argc, char** argv);

  // Shows the main window and brings it to the front (reopen, a second launch).
  void abre();
  // Ends the process ("Salir de Orvesta"), keeping the window's frame.
  void salir();
  // Requests the debounced refresh: one run 0.6 s after the last request.
  void refresca();
  // Goes to a page destination: "captura", "chat" or any other the page knows.
  void ir(const std::string& v);
  // Calls a page function with named string arguments, e.g. llama("ir(v)", {{"v", v}}).
  // Only call it while `lista`.
  void llama(const char* funcion, std::initializer_list<Argumento> argumentos);

  // Steps of the launch and of the refresh whose subsystems come later; each does nothing
  // until its subsystem is wired here.
  void iconoBarra();         // the status item and its menu
  void centroDeAvisos();     // become the notification delegate
  void atajo();              // the global hot key
  void servicios();          // capture of the selection
  void arrancaCalendario();  // the calendar bridge
  void leeCalendario();      // read the system calendars (after every page load)
  void recargaWidgets();     // no widgets on this desktop: nothing to reload
  void titulo();             // the status item's title
  void avisos();             // reschedule the reminders
  void copiaCalendario();    // copy the agenda into our calendar

  GtkApplication* aplicacion() const { return app_.get(); }

  // Quick capture and deep links (captura.cc).
  // Keeps the first 500 characters of `texto` for the capture view, then goes there.
  void apunta(std::string_view texto);
  // The calendar bridge's news: a new calendar mirror text for the file and the page.
  void deApple(const std::string& j);

  // The application's properties.
  GtkWindow* ventana = nullptr;
  WebKitWebView* web = nullptr;
  bool lista = false;
  std::optional<std::string> pendiente;
  std::string porApuntar;
  std::unique_ptr<GdkEvent, void (*)(GdkEvent*)> clic{nullptr, gdk_event_free};
  Almacen almacen;
  Despacho despacho;
  std::unique_ptr<Barra> barra;  // the status item and its menu
  std::unique_ptr<Atajo> tecla;
  // The AI connections, with the keyring and the key dialog over the main window.
  LlaveroSecreto llavero;
  PideClaveGtk pideClave{[this] { return ventana; }};
  IA ia{llavero, pideClave};

 private:
  static gint opcionesLocales(GApplication* app, GVariantDict* opciones, gpointer yo);
  static void alArrancar(GApplication* app, gpointer yo);
  static void alActivar(GApplication* app, gpointer yo);
  static void alTerminar(GApplication* app, gpointer yo);
  static gboolean pulsado(GtkWidget* w, GdkEventButton* e, gpointer yo);

  void lanza();
  void menu();
  void creaWeb();
  void creaVentana();
  void cargaPagina();
  void preparaCarpeta();
  void vigila();
  void cambio();
  void refresco();
  void registraClics();
  void ponReloj();
  void preparaCaptura();  // options, URLs and the capture action; before the run

  // Window frame under "principal".
  void restauraMarco();
  void guardaMarco();
  void ocultaVentana();
  void pantallaCompleta();

  // Web view policies.
  void cargado();
  void procesoMuerto();

  std::unique_ptr<Avisos> avisos_;
  Objeto<GtkApplication> app_;
  std::unique_ptr<Archivos> archivos_;
  Objeto<GSettings> ajustes_;
  std::unique_ptr<Puente> puente_;
  std::unique_ptr<Vigia> vigia_;
  Demora recarga_;
  Demora repeticion_;
  Demora guardadoMarco_;
  bool fallida_ = false;  // the load under way failed
  bool inicioSesion_ = false;
  bool lanzado_ = false;
  bool completa_ = false;
  bool maximizada_ = false;
  int marco_[4] = {0, 0, 0, 0};

  friend struct Politicas;
  friend struct Acciones;
  friend struct Marco;
  friend struct Captura;
};

}  // namespace orvesta
