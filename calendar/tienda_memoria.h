#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calendar/tienda.h"

namespace orvesta {

// A calendar store held in memory, for the tests of the bridge's logic. The fields are set up
// before the bridge works and read after it is done; held changes are applied by `confirma`.
class TiendaMemoria : public Tienda {
 public:
  struct Libro {
    Coleccion coleccion;
    std::string cuenta;
    Color color{};
  };

  std::atomic<bool> permiso = true;
  std::vector<Cuenta> lasCuentas;
  std::optional<std::string> porOmision;
  std::vector<Libro> libros;
  std::vector<Cita> guardadas;  // written events, in the store's order
  // Failures to play: a refusal of one save, and errors of the whole operation.
  std::function<std::optional<std::string>(const Cita&)> rechaza;
  bool fallaLectura = false;
  std::optional<std::string> fallaConfirma, fallaCrea, fallaRenombra, fallaQuita;

  // What the bridge did.
  int confirmaciones = 0;
  int escritas = 0;  // saves written by commits
  int borradas = 0;  // removals written by commits
  int reinicios = 0;

  // Adds a written event and returns it with its new identity.
  const Cita& pon(Cita cita);
  // Plays a change made by someone else.
  void cambia();

  bool acceso() override { return permiso; }
  bool accesoConocido() const override { return permiso; }
  std::vector<Cuenta> cuentas() override { return lasCuentas; }
  std::optional<std::string> cuentaPorOmision() override { return porOmision; }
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
  void alCambiar(std::function<void()> f) override { alCambiar_ = std::move(f); }

 private:
  struct Cambio {
    bool quitar;
    Cita cita;
  };
  std::vector<Cambio> pendientes_;
  std::function<void()> alCambiar_;
  int siguiente_ = 0;
};

}  // namespace orvesta
