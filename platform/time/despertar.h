#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"
#include "platform/glib/seguimiento.h"
#include "platform/time/cambio_hora.h"

namespace orvesta {

// Every resume from suspend, as logind tells it on the system bus (PrepareForSleep with false).
// Only the owner of logind's name is listened to. Without a system bus, or without logind,
// nothing is told.
class Despertar : public CambioDeHora {
 public:
  Despertar();
  ~Despertar() override;
  Despertar(const Despertar&) = delete;
  Despertar& operator=(const Despertar&) = delete;

  void alCambiar(std::function<void()> f) override { alCambiar_ = std::move(f); }

  // Connected, and logind's name has an owner: a resume from now on is told.
  bool escucha() const { return suscrita_ != 0 && !dueno_.empty(); }

 private:
  void conecta(Objeto<GDBusConnection> bus);

  std::function<void()> alCambiar_;
  Llamada llamada_;
  Objeto<GDBusConnection> bus_;
  guint suscrita_ = 0;
  std::string dueno_;        // the unique name that owns logind's name, or empty
  Seguimiento sigueLogind_;  // who owns it; last, so it ends before dueno_
};

}  // namespace orvesta
