#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/ventana.h"

namespace orvesta {

// The main window on GTK. Records the presses of the primary button on the widgets it is
// told to watch, so that a move can begin from the last one. Until it is given its window it
// does nothing and answers false.
class VentanaGtk final : public Ventana {
 public:
  explicit VentanaGtk(GtkWindow* ventana = nullptr);
  ~VentanaGtk() override;
  VentanaGtk(const VentanaGtk&) = delete;
  VentanaGtk& operator=(const VentanaGtk&) = delete;

  // The window, once it exists.
  void pon(GtkWindow* ventana);

  // Watches the presses on `w` (a widget in the window that takes them, like the web view).
  void registraPulsaciones(GtkWidget* w);

  // What the next presenta() uses to come forward: a Wayland activation token (the panel's,
  // the notification server's, a launcher's startup id) or an X11 event time. Either may be
  // empty or 0; a later call replaces what an earlier one left unused.
  void ponActivacion(const std::string& token, guint32 tiempo);

  void presenta() override;
  bool visible() const override;
  void alternaMaximizada() override;
  bool botonPrincipal() const override;
  bool mueveDesdePulsacion() override;

  GtkWindow* ventana() const { return ventana_; }

 private:
  static gboolean pulsado(GtkWidget* w, GdkEventButton* e, gpointer yo);

  GtkWindow* ventana_ = nullptr;
  std::unique_ptr<GdkEvent, void (*)(GdkEvent*)> clic_{nullptr, gdk_event_free};
  std::string token_;
  guint32 tiempo_ = 0;
  std::vector<std::pair<GtkWidget*, gulong>> senales_;
};

}  // namespace orvesta
