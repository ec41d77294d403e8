#include "platform/desktop/seleccion.h"

#include <gtk/gtk.h>

#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {

std::string textoDe(GdkAtom cual) {
  Propio<> texto(gtk_clipboard_wait_for_text(gtk_clipboard_get(cual)));
  return texto ? std::string(texto.get()) : std::string();
}

}  // namespace

std::string textoSeleccionado() {
  std::string texto = textoDe(GDK_SELECTION_PRIMARY);
  if (texto.empty()) texto = textoDe(GDK_SELECTION_CLIPBOARD);
  return texto;
}

}  // namespace orvesta
