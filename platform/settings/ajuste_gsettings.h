#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/glib/gobjeto.h"
#include "platform/settings/ajuste.h"

namespace orvesta {

// A string key of GSettings. Without settings (no schema found) it reads empty and stores
// nothing.
class AjusteGSettings : public Ajuste {
 public:
  AjusteGSettings(Objeto<GSettings> ajustes, std::string clave);
  std::string lee() const override;
  void pon(const std::string& valor) override;

 private:
  Objeto<GSettings> ajustes_;
  std::string clave_;
};

}  // namespace orvesta
