#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/glib/gobjeto.h"
#include "platform/time/cambio_hora.h"
#include "platform/time/fecha.h"

namespace orvesta {

// The tray's clock. Every minute, on the steady clock (one wake-up a minute, window hidden or
// not), the title. The reminders again whenever the local hour is not the one of the last
// look: the logic core gives those of the next 24 hours only, and a program left idle must still
// have tomorrow's. Both at once when the port tells that the time of day moved (the clock set, a
// resume); a jump nobody tells of is seen at the next minute.
class Reloj {
 public:
  struct Acciones {
    std::function<void()> minuto;            // the title
    std::function<void()> hora;              // the reminders
    std::function<fecha::Instante()> ahora;  // empty: the system clock
  };

  // `cambios` may be null; it must outlive the clock.
  Reloj(Acciones acciones, CambioDeHora* cambios,
        std::chrono::seconds periodo = std::chrono::seconds(60));
  ~Reloj();
  Reloj(const Reloj&) = delete;
  Reloj& operator=(const Reloj&) = delete;

 private:
  void tic();
  void cambio();
  bool otraHora();

  Acciones acciones_;
  CambioDeHora* cambios_;
  std::string hora_;  // the local hour of the last look, with its offset from UTC
  Fuente fuente_;
};

}  // namespace orvesta
