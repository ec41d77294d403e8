#include "platform/window/pide_clave_gtk.h"

#include <gtk/gtk.h>

#include <utility>

namespace orvesta {

// Lives while its dialog does; answers once, whichever way the dialog goes.
struct PideClaveGtk::Abierto {
  PideClaveGtk* dueno;
  AlCerrar alCerrar;
  GtkWidget* dialogo = nullptr;
  GtkWidget* campo = nullptr;

  static void respuesta(GtkDialog*, gint id, gpointer p) {
    auto* a = static_cast<Abierto*>(p);
    std::optional<std::string> texto;
    if (id == GTK_RESPONSE_ACCEPT) texto = gtk_entry_get_text(GTK_ENTRY(a->campo));
    // Nothing of the key stays in the widget after it closes.
    gtk_entry_set_text(GTK_ENTRY(a->campo), "");
    if (a->dueno && a->dueno->abierto_ == a) a->dueno->abierto_ = nullptr;
    a->dueno = nullptr;
    auto f = std::move(a->alCerrar);
    a->alCerrar = nullptr;
    gtk_widget_destroy(a->dialogo);  // frees `a`
    if (f) f(std::move(texto));
  }

  static void destruido(GtkWidget*, gpointer p) {
    auto* a = static_cast<Abierto*>(p);
    if (a->dueno && a->dueno->abierto_ == a) a->dueno->abierto_ = nullptr;
    auto f = std::move(a->alCerrar);
    delete a;
    if (f) f(std::nullopt);
  }
};

PideClaveGtk::PideClaveGtk(std::function<GtkWindow*()> ventana) : ventana_(std::move(ventana)) {}

PideClaveGtk::~PideClaveGtk() {
  if (abierto_) {
    abierto_->dueno = nullptr;
    gtk_widget_destroy(std::exchange(abierto_, nullptr)->dialogo);
  }
}

GtkWidget* PideClaveGtk::abierto() const { return abierto_ ? abierto_->dialogo : nullptr; }

void PideClaveGtk::pide(const PeticionDeClave& peticion, AlCerrar alCerrar) {
  if (abierto_) gtk_widget_destroy(std::exchange(abierto_, nullptr)->dialogo);
  GtkWindow* padre = ventana_ ? ventana_() : nullptr;
  if (padre && !gtk_widget_get_visible(GTK_WIDGET(padre))) gtk_window_present(padre);

  GtkWidget* d = gtk_message_dialog_new(
      padre, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_OTHER,
      GTK_BUTTONS_NONE, "%s", peticion.mensaje.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", peticion.explica.c_str());
  gtk_window_set_title(GTK_WINDOW(d), "Orvesta");
  // The default button last, where this desktop puts it.
  gtk_dialog_add_button(GTK_DIALOG(d), "Cancelar", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), "Conectar", GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);

  GtkWidget* campo = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(campo), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), peticion.marcador.c_str());
  gtk_widget_set_size_request(campo, 300, 24);
  gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d))), campo,
                     FALSE, FALSE, 0);

  abierto_ = new Abierto{this, std::move(alCerrar), d, campo};
  g_signal_connect(d, "response", G_CALLBACK(&Abierto::respuesta), abierto_);
  g_signal_connect(d, "destroy", G_CALLBACK(&Abierto::destruido), abierto_);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
  gtk_window_present(GTK_WINDOW(d));
}

}  // namespace orvesta
