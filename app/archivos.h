#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "bridge/despacho.h"
#include "platform/ajuste_gsettings.h"
#include "platform/escritorio_gio.h"
#include "platform/paneles_gtk.h"

namespace orvesta {

// The commands on the user's files ("carpeta", "exporta", "importa", "respalda" and the
// photos), wired to the desktop they need.
struct Archivos {
  Archivos(Despacho& despacho, GApplication* aplicacion, std::function<GtkWindow*()> ventana);

  PanelesGtk paneles;
  EscritorioGio escritorio;
  AjusteGSettings carpetaBase;
};

}  // namespace orvesta
