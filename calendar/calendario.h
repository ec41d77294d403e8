#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/tienda.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/obrero.h"

namespace orvesta {

// The calendar bridge: mirrors the system's calendars for the page and keeps copies of the
// agenda in a calendar of the application's own. Lives on the main loop; the calendar work runs
// one job at a time on a thread of its own ("tovel.calendario").
class Calendario {
 public:
  // An agenda item to copy, as the logic core gives it.
  // `repite`, a repeating item's rule (an RRULE value); empty for one that happens once.
  struct Suyo {
    std::string id, t, fecha, ini, fin, lugar;
    std::string repite = {};
    bool operator==(const Suyo&) const = default;
  };

  // `d` holds the settings "calendario" and "calendario-id"; without it they live in memory.
  Calendario(std::unique_ptr<Tienda> almacen, Objeto<GSettings> d);
  ~Calendario();
  Calendario(const Calendario&) = delete;
  Calendario& operator=(const Calendario&) = delete;

  // Receives the mirror's JSON text, always on the main loop.
  std::function<void(const std::string&)> alCambiar = [](const std::string&) {};

  // The user switched the bridge on, and the calendars answer.
  bool activo() const;
  void arranca();
  // `respuesta` gets nothing on success, or the refusal's text; on the main loop.
  void conecta(bool si, std::function<void(std::optional<std::string>)> respuesta);
  // Reads every calendar into the mirror (delivered to `alCambiar`).
  void lee();
  // Copies the agenda the logic core picks from the data file into our calendar; the file and
  // the core are read on the bridge's thread, so the caller never waits for the core.
  void copia();

  // On the bridge's thread only.
  // The application's calendar; made when `crear` and there is none.
  std::optional<Coleccion> mio(bool crear);
  // Our copies in `c` from a week ago to 200 days ahead; nothing when the store cannot be read.
  std::optional<std::vector<Cita>> losMios(const Coleccion& c);
  // Brings our calendar into line with `lista`, in one commit.
  void alinea(const std::vector<Suyo>& lista);

  // Puts `trabajo` on the bridge's thread.
  void encola(std::function<void()> trabajo) { cola_.deja(std::move(trabajo)); }
  // Waits for the work already queued.
  void espera() {
    cola_.encarga([] {}).toma();
  }

  // The logic core's answer as items, all or nothing.
  static std::optional<std::vector<Suyo>> decodifica(std::string_view texto);

  static constexpr char kSinPermiso[] =
      "Sin permiso. Actívalo en Ajustes del Sistema, Privacidad y seguridad, Calendarios";
  static constexpr Color kColor{0.3, 0.68, 0.99, 1.0};

 private:
  bool ajuste() const;
  void ponAjuste(bool si);
  std::string id() const;
  void ponId(const std::string& id);
  void quitaCopias();
  void leeAhora();

  std::unique_ptr<Tienda> almacen_;
  Objeto<GSettings> d_;
  mutable std::mutex cerrojo_;  // around the settings, read from both threads
  bool calendario_ = false;     // the settings when there is no `d_`
  std::string calendarioId_;
  std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
  Obrero cola_;  // last: it finishes its jobs before the rest goes
};

}  // namespace orvesta
