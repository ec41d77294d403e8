#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/tienda.h"

namespace orvesta {

class Centinela;

// The desktop's calendar store, Evolution Data Server, on the session bus: the connection to it
// and what is kept between calls. Its objects belong to the thread that calls it (the bridge's
// own), which gets a main context of its own for them; change notifications come from a
// Centinela, once access was granted.
class TiendaEds : public Tienda {
 public:
  TiendaEds();
  ~TiendaEds() override;

  bool acceso() override;
  bool accesoConocido() const override { return acceso_; }
  std::vector<Cuenta> cuentas() override;
  std::optional<std::string> cuentaPorOmision() override;
  std::optional<Coleccion> coleccion(const std::string& id) override;
  std::optional<std::string> renombra(const std::string& id, const std::string& titulo) override;
  std::variant<Coleccion, std::string> crea(const std::string& titulo, const std::string& cuenta,
                                            Color color) override;
  std::optional<std::vector<Cita>> citas(fecha::Instante desde, fecha::Instante hasta,
                                         const std::string* coleccion) override;
  std::optional<std::string> guarda(const Cita& cita) override;
  std::optional<std::string> quita(const Cita& cita) override;
  std::optional<std::string> confirma() override;
  void reinicia() override;
  void alCambiar(std::function<void()> f) override;

 private:
  struct Estado;

  std::unique_ptr<Estado> e_;
  std::unique_ptr<Centinela> centinela_;
  std::function<void()> alCambiar_;
  std::atomic<bool> acceso_ = false;
};

}  // namespace orvesta
