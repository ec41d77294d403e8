#pragma once

#include <functional>

#include "platform/window/pide_clave.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace orvesta {

// The key dialog in GTK: modal over the main window, which is shown first if hidden; a masked
// entry with the focus; "Conectar" (also Return) and "Cancelar". One dialog at a time: a new
// request closes the one open, which answers none.
class PideClaveGtk : public PideClave {
 public:
  // `ventana` gives the main window when the dialog opens (none: a dialog of its own).
  explicit PideClaveGtk(std::function<GtkWindow*()> ventana);
  ~PideClaveGtk() override;  // an open dialog closes, answering none
  PideClaveGtk(const PideClaveGtk&) = delete;
  PideClaveGtk& operator=(const PideClaveGtk&) = delete;

  void pide(const PeticionDeClave& peticion, AlCerrar alCerrar) override;

  // The open dialog, if any.
  GtkWidget* abierto() const;

 private:
  struct Abierto;
  std::function<GtkWindow*()> ventana_;
  Abierto* abierto_ = nullptr;
};

}  // namespace orvesta
