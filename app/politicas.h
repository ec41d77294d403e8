#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "app/reanimacion.h"
#include "platform/glib/demora.h"

namespace orvesta {

// The page: "web/index.html" in the resources, as an absolute path.
std::filesystem::path paginaWeb();

// Makes the web view for the page: its process may read the page's folder and no other.
// Ours for the whole process, like the window.
WebKitWebView* creaVista();

// What the web view may do: it stays confined to the local page. Only file URLs inside the
// page's folder are followed, the page's dialogs answer at once, a file input offers one image
// through the desktop's chooser, a failed load leaves the page that was there, and a page whose
// process died is loaded again (later and later when it keeps dying).
class Politicas {
 public:
  struct Acciones {
    std::function<GtkWindow*()> ventana;  // the file chooser's parent
    std::function<void()> cargada;        // a load has finished: the page may be called
    std::function<void()> muerta;         // its process died: no calls until the reload
  };

  Politicas(WebKitWebView* web, Acciones acciones);
  ~Politicas();
  Politicas(const Politicas&) = delete;
  Politicas& operator=(const Politicas&) = delete;

 private:
  static void cambioDeCarga(WebKitWebView*, WebKitLoadEvent evento, gpointer yo);
  static gboolean fallo(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer yo);
  static void terminado(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer yo);
  static gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType tipo, gpointer);
  static gboolean dialogo(WebKitWebView*, WebKitScriptDialog* d, gpointer);
  static void elegido(GtkNativeDialog* d, gint respuesta, gpointer p);
  static gboolean eligeArchivo(WebKitWebView*, WebKitFileChooserRequest* peticion, gpointer yo);
  void procesoMuerto();

  WebKitWebView* web_;
  Acciones acciones_;
  Demora reanima_;
  Reanimacion reanimacion_;
  bool fallida_ = false;  // the load under way failed
};

}  // namespace orvesta
