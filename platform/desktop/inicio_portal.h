#pragma once

#include <gio/gio.h>

#include <list>
#include <string>
#include <vector>

#include "platform/desktop/inicio_sesion.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"
#include "platform/glib/seguimiento.h"

namespace orvesta {

// The login item inside a sandbox: the desktop's background portal writes the autostart entry
// outside, where the program cannot look, and may ask the user first. So the answer comes
// later, and what it granted is remembered in the settings ("inicio-sesion"; in memory when
// there are no settings) for "activo" to read.
class InicioPortal final : public InicioSesion {
 public:
  // `orden`: the program and its arguments as the session should start it.
  InicioPortal(Objeto<GDBusConnection> bus, Objeto<GSettings> ajustes,
               std::vector<std::string> orden);
  ~InicioPortal() override;
  InicioPortal(const InicioPortal&) = delete;
  InicioPortal& operator=(const InicioPortal&) = delete;

  bool activo() const override;
  void pon(bool si, AlAcabar alAcabar) override;

 private:
  struct Peticion {
    InicioPortal* dueno;
    unsigned id;
    bool si;
    AlAcabar alAcabar;
    std::string ruta;
    guint respuesta = 0;
    bool aceptada = false;  // the portal took it and owes an answer
  };

  void escucha(Peticion& p, std::string ruta);
  void acaba(Peticion& p, std::optional<std::string> fallo);
  static void responde(GDBusConnection*, const char*, const char*, const char*, const char*,
                       GVariant* parametros, gpointer dato);
  // The portal went away with questions open: they will never be answered.
  static void sinPortal(GDBusConnection*, const char*, gpointer yo);

  Objeto<GDBusConnection> bus_;
  Objeto<GSettings> ajustes_;
  std::vector<std::string> orden_;
  bool recuerdo_ = false;  // without settings
  unsigned tokens_ = 0;
  std::list<Peticion> peticiones_;  // in flight; addresses stay put for the signal's data
  Llamada llamada_;
  Seguimiento siguePortal_;  // the portal's name; last, so it ends before what it touches
};

}  // namespace orvesta
