#pragma once

#include <libecal/libecal.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/tienda.h"
#include "platform/glib/gobjeto.h"

// iCalendar events as the calendar store hands them over, read into Citas and written from them.
// Nothing here talks to the store.
namespace orvesta::ical {

// Where the zones that times name (TZID) come from: for the store, a calendar's own zones.
struct Zonas {
  ECalRecurResolveTimezoneCb busca;
  gpointer dato;
};

// The process's time zone as an iCalendar zone: TZ, else the system's; UTC when neither is known.
ICalTimezone* zonaLocal();

// The identity of a Cita: its event's uid, and the recurrence id of an occurrence or of an
// occurrence changed on its own (empty for a whole event).
std::string id(const std::string& uid, const std::string& rid);
// The uid and the recurrence id of a Cita's identity.
std::pair<std::string, std::string> partes(const std::string& id);

// Hands `sale` the events of `componentes`, one calendar's as the store gives them: a recurring
// event as its occurrences in [desde, hasta) in the local zone, each as long as the event (whole
// days for a whole-day event), without those changed on their own, which come as components of
// their own. `sale` gets the component too when the Cita is all of it, null for an occurrence.
// A component without a start gives nothing.
void citas(const std::vector<ICalComponent*>& componentes, const std::string& coleccion,
           fecha::Instante desde, fecha::Instante hasta, Zonas zonas,
           const std::function<void(Cita, ICalComponent*)>& sale);
// The same with every component whole: a recurring event once, with its rule.
void enteras(const std::vector<ICalComponent*>& componentes, const std::string& coleccion,
             Zonas zonas, const std::function<void(Cita, ICalComponent*)>& sale);

// An RRULE value as the store writes it back, so that two spellings of one rule compare equal;
// nothing when it is not a rule.
std::optional<std::string> regla(const std::string& texto);

// The event to write for `cita`, which has both dates: `leido` (the component it was read from)
// changed, or a new event with a new uid and its URL when `leido` is null. Its title, its dates
// (with no duration left) and its place are the Cita's; the rest of `leido` stays. A Cita with a
// rule is a recurring event whose dates are in the local zone, so that its occurrences keep
// their wall-clock times across the changes of time; without one, the dates are in UTC.
Objeto<ICalComponent> componente(const Cita& cita, ICalComponent* leido);

}  // namespace orvesta::ical
