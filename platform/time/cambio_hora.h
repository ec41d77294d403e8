#pragma once

#include <glib.h>

#include <functional>
#include <memory>

#include "platform/glib/gobjeto.h"

namespace orvesta {

// Tells on the main loop that the time of day moved under the program's timers: the wall clock
// was set (by hand, by time synchronisation stepping it, by a resume that corrects it) or the
// machine woke from suspend. Timers on the steady clock notice neither, so whatever shows the
// time of day, or waits for one, would stay wrong until its next tick.
class CambioDeHora {
 public:
  virtual ~CambioDeHora() = default;
  // `f` runs at each change from now on, instead of the one given before; empty: nobody.
  virtual void alCambiar(std::function<void()> f) = 0;
};

// The system's: every set of the wall clock (PuestaDeReloj) and every resume (Despertar).
std::unique_ptr<CambioDeHora> cambioDeHora();

// The kernel's word on every set of the wall clock: a timer a year away that the kernel cancels
// at each set. It wakes nobody otherwise.
class PuestaDeReloj : public CambioDeHora {
 public:
  PuestaDeReloj();
  ~PuestaDeReloj() override;
  PuestaDeReloj(const PuestaDeReloj&) = delete;
  PuestaDeReloj& operator=(const PuestaDeReloj&) = delete;

  void alCambiar(std::function<void()> f) override { alCambiar_ = std::move(f); }

 private:
  void arma();
  static gboolean lee(gint fd, GIOCondition condicion, gpointer yo);

  std::function<void()> alCambiar_;
  int fd_ = -1;
  Fuente fuente_;
};

}  // namespace orvesta
