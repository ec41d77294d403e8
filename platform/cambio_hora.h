#pragma once

#include <glib.h>

#include <functional>

#include "platform/gobjeto.h"

namespace orvesta {

// Tells on the main loop when the wall clock is set: by the user, by time synchronisation
// stepping it, by a resume that corrects it. Timers on the steady clock do not notice, so
// whatever shows the time of day would stay wrong until its next tick. It is a timer a year
// away that the kernel cancels at every set: it wakes nobody otherwise.
class CambioDeHora {
 public:
  explicit CambioDeHora(std::function<void()> alCambiar);
  ~CambioDeHora();
  CambioDeHora(const CambioDeHora&) = delete;
  CambioDeHora& operator=(const CambioDeHora&) = delete;

 private:
  void arma();
  static gboolean lee(gint fd, GIOCondition condicion, gpointer yo);

  std::function<void()> alCambiar_;
  int fd_ = -1;
  Fuente fuente_;
};

}  // namespace orvesta
