#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/time/fecha.h"

namespace orvesta {

// An account that can hold calendars.
struct Cuenta {
  enum class Clase { local, caldav, otra };
  std::string id;
  Clase clase = Clase::otra;
  std::string titulo;
};

// One calendar of the store.
struct Coleccion {
  std::string id;
  std::string titulo;
};

// One event, or one occurrence of a recurring event, as the store gives it. Title, location,
// address and dates may be absent.
struct Cita {
  std::string id;         // the store's identity; empty for an event not saved yet
  std::string coleccion;  // the calendar that holds it
  std::optional<std::string> url;
  std::optional<std::string> titulo;
  std::optional<std::string> lugar;
  std::optional<fecha::Instante> inicio;
  std::optional<fecha::Instante> fin;
  bool todoDia = false;
  // A whole recurring event's rule (an RRULE value); the dates are its first occurrence's.
  std::optional<std::string> regla;
};

struct Color {
  double r, g, b, a;
};

// What the calendar bridge needs of the system's calendar store. Everything but
// `accesoConocido` and `alCambiar` is called on the bridge's own thread, one call at a time;
// those calls may block.
class Tienda {
 public:
  virtual ~Tienda() = default;

  // Asks afresh whether the calendars can be read and written.
  virtual bool acceso() = 0;
  // The last answer of `acceso`, without asking; false before the first. Any thread.
  virtual bool accesoConocido() const = 0;

  virtual std::vector<Cuenta> cuentas() = 0;
  // The account of the calendar new events go to by default.
  virtual std::optional<std::string> cuentaPorOmision() = 0;
  virtual std::optional<Coleccion> coleccion(const std::string& id) = 0;
  // Written at once. The error's text on failure.
  virtual std::optional<std::string> renombra(const std::string& id, const std::string& titulo) = 0;
  // A new calendar of events, written at once; the error's text on failure.
  virtual std::variant<Coleccion, std::string> crea(const std::string& titulo,
                                                    const std::string& cuenta, Color color) = 0;

  // Every event overlapping [desde, hasta): of every enabled calendar when `coleccion` is null,
  // recurring ones expanded into their occurrences in the local time zone; of one calendar (to
  // be changed), recurring ones whole, with their rule. Nothing when the store could not be read.
  virtual std::optional<std::vector<Cita>> citas(fecha::Instante desde, fecha::Instante hasta,
                                                 const std::string* coleccion) = 0;

  // Held until `confirma`. The error's text when the store refuses.
  virtual std::optional<std::string> guarda(const Cita& cita) = 0;
  virtual std::optional<std::string> quita(const Cita& cita) = 0;
  // Writes every held change at once.
  virtual std::optional<std::string> confirma() = 0;
  // Drops the held changes and whatever the store kept, so the next reads see the current state.
  virtual void reinicia() = 0;

  // `f` runs on the main loop after calendar data changed, also through our own writes; a burst
  // of changes gives one call.
  virtual void alCambiar(std::function<void()> f) = 0;
};

}  // namespace orvesta
