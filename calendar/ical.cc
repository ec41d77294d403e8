/*
 * Reads iCalendar components into Citas and writes a Cita back as a component. Reading goes
 * through desarma, which resolves one component's texts and times into a Suelta, and then cita,
 * which shapes the value handed to the caller's callback. citas also expands recurring events,
 * with ocurrencia called back for the occurrences found, while enteras hands components over
 * unexpanded. Writing is done by componente, on a clone or a new event. The identity that id joins
 * is the one partes splits, so the two must change together.
 */
#include "calendar/ical.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <set>

#include "calendar/dias.h"

namespace orvesta::ical {
namespace {

constexpr char kSeparador = '\x1f';  // between uid and recurrence id in a Cita's id

fecha::Instante deUnix(time_t s) { return std::chrono::system_clock::from_time_t(s); }

time_t aUnix(fecha::Instante t) { return std::chrono::system_clock::to_time_t(t); }

// An iCalendar time as an instant: a date is its local midnight, a floating time is local.
std::optional<fecha::Instante> instante(ICalTime* t, ICalTimezone* zona) {
  if (!t || i_cal_time_is_null_time(t)) return std::nullopt;
  gint a, m, d, h = 0, mi = 0, s = 0;
  i_cal_time_get_date(t, &a, &m, &d);
  // Dates are settled before any zone is considered, so a whole-day event stays on its written
  // date in whatever zone the process runs.
  if (i_cal_time_is_date(t)) return dias::local(a, m, d);
  if (i_cal_time_is_utc(t)) return deUnix(i_cal_time_as_timet(t));
  // The caller's zone wins over the one the time itself carries; with neither, the time is taken
  // as floating.
  if (!zona) zona = i_cal_time_get_timezone(t);
  if (zona) return deUnix(i_cal_time_as_timet_with_zone(t, zona));
  i_cal_time_get_time(t, &h, &mi, &s);
  return dias::local(a, m, d, h, mi, s);
}

std::optional<std::string> textoDe(const char* t) {
  if (!t) return std::nullopt;
  return std::string(t);
}

void quitaTodas(ICalComponent* c, ICalPropertyKind tipo) {
  // Asks for the first property again after each removal, so no iteration is under way while the
  // list changes.
  while (Objeto<ICalProperty> p{i_cal_component_get_first_property(c, tipo)})
    i_cal_component_remove_property(c, p.get());
}

Objeto<ICalTime> enUtc(fecha::Instante t) {
  return toma(
      i_cal_time_new_from_timet_with_zone(aUnix(t), FALSE, i_cal_timezone_get_utc_timezone()));
}

// What one stored component says, its times resolved.
struct Suelta {
  // An empty rid means a whole event; cita and citas decide by it whether a rule applies.
  std::string uid, rid;
  std::optional<std::string> titulo, lugar, url;
  std::optional<fecha::Instante> inicio, fin;
  bool todoDia = false;
  int diasDeFecha = 0;  // for a whole-day event: how many days it lasts
  std::optional<std::string> regla;
};

std::optional<std::string> textoDeRegla(ICalRecurrence* r) {
  if (!r) return std::nullopt;
  Propio<> texto(i_cal_recurrence_to_string(r));
  if (!texto || !*texto.get()) return std::nullopt;
  return std::string(texto.get());
}

// The zone a property's TZID names, through the calendar's own zones.
ICalTimezone* zonaDe(ICalProperty* p, Zonas zonas) {
  Objeto<ICalParameter> tzid(i_cal_property_get_first_parameter(p, I_CAL_TZID_PARAMETER));
  const char* nombre = tzid ? i_cal_parameter_get_tzid(tzid.get()) : nullptr;
  // Null, for no TZID or a name the lookup does not find, makes instante fall back on the time's
  // own zone.
  return nombre ? zonas.busca(nombre, zonas.dato, nullptr, nullptr) : nullptr;
}

// Takes the end from DTEND, else from DURATION, else from a default. Without a DTSTART it returns
// early with inicio empty, which citas and enteras take as the sign to skip the component.
Suelta desarma(ICalComponent* c, Zonas zonas) {
  Suelta s;
  s.uid = textoDe(i_cal_component_get_uid(c)).value_or("");
  s.titulo = textoDe(i_cal_component_get_summary(c));
  s.lugar = textoDe(i_cal_component_get_location(c));
  if (Objeto<ICalProperty> u{i_cal_component_get_first_property(c, I_CAL_URL_PROPERTY)})
    s.url = textoDe(i_cal_property_get_url(u.get()));
  if (Objeto<ICalProperty> r{i_cal_component_get_first_property(c, I_CAL_RRULE_PROPERTY)}) {
    Objeto<ICalRecurrence> regla(i_cal_property_get_rrule(r.get()));
    s.regla = textoDeRegla(regla.get());
  }
  if (Objeto<ICalProperty> r{i_cal_component_get_first_property(c, I_CAL_RECURRENCEID_PROPERTY)}) {
    Objeto<ICalTime> t(i_cal_property_get_recurrenceid(r.get()));
    // ocurrencia writes its recurrence ids with this same call, so both kinds of id share one
    // notation.
    Propio<> texto(i_cal_time_as_ical_string(t.get()));
    s.rid = texto ? texto.get() : "";
  }
  Objeto<ICalProperty> ini(i_cal_component_get_first_property(c, I_CAL_DTSTART_PROPERTY));
  if (!ini) return s;
  Objeto<ICalTime> t0(i_cal_property_get_dtstart(ini.get()));
  s.inicio = instante(t0.get(), zonaDe(ini.get(), zonas));
  s.todoDia = i_cal_time_is_date(t0.get());
  if (Objeto<ICalProperty> fin{i_cal_component_get_first_property(c, I_CAL_DTEND_PROPERTY)}) {
    Objeto<ICalTime> t1(i_cal_property_get_dtend(fin.get()));
    s.fin = instante(t1.get(), zonaDe(fin.get(), zonas));
    // Both ends are local midnights, so a clock change makes the span an hour short or long.
    // Rounding absorbs that: three days with a 23-hour one are 71 hours, 2.96 days, which gives 3.
    if (s.todoDia && s.inicio && s.fin)
      s.diasDeFecha =
          int(std::lround(std::chrono::duration<double>(*s.fin - *s.inicio).count() / 86400));
  } else if (Objeto<ICalProperty> dur{
                 i_cal_component_get_first_property(c, I_CAL_DURATION_PROPERTY)}) {
    Objeto<ICalDuration> d(i_cal_property_get_duration(dur.get()));
    if (s.todoDia) {
      // Weeks are a separate field of the duration: one week and no days gives 0 + 7 * 1 = 7. The
      // end is then found by calendar days, so that it falls on a local midnight.
      s.diasDeFecha = int(i_cal_duration_get_days(d.get()) + 7 * i_cal_duration_get_weeks(d.get()));
      if (s.inicio) s.fin = dias::suma(*s.inicio, s.diasDeFecha);
    } else if (s.inicio) {
      s.fin = *s.inicio + std::chrono::seconds(i_cal_duration_as_int(d.get()));
    }
  } else if (s.todoDia) {
    // With neither end nor duration, a whole-day event lasts one day and a timed one ends when it
    // starts.
    s.diasDeFecha = 1;
    if (s.inicio) s.fin = dias::suma(*s.inicio, 1);
  } else {
    s.fin = s.inicio;
  }
  return s;
}

// The original start of an occurrence changed on its own.
std::optional<fecha::Instante> original(ICalComponent* c, Zonas zonas) {
  // The property is used without a check, so call this only for a component whose rid desarma
  // found not empty.
  Objeto<ICalProperty> r(i_cal_component_get_first_property(c, I_CAL_RECURRENCEID_PROPERTY));
  Objeto<ICalTime> t(i_cal_property_get_recurrenceid(r.get()));
  return instante(t.get(), zonaDe(r.get(), zonas));
}

Cita cita(const Suelta& s, const std::string& coleccion) {
  Cita c;
  c.id = id(s.uid, s.rid);
  c.coleccion = coleccion;
  c.url = s.url;
  c.titulo = s.titulo;
  c.lugar = s.lugar;
  c.inicio = s.inicio;
  c.fin = s.fin;
  c.todoDia = s.todoDia;
  if (s.rid.empty()) c.regla = s.regla;
  return c;
}

// Carries what ocurrencia needs through the C callback's single pointer. It owns nothing:
// everything it points to must outlive the expansion, which holds because citas runs it
// synchronously.
struct Expansion {
  const Suelta* suelta;
  const std::string* coleccion;
  const std::set<std::pair<std::string, fecha::Instante>>* cambiadas;
  const std::function<void(Cita, ICalComponent*)>* sale;
};

// Returns TRUE even for an occurrence it skips, because FALSE would stop the expansion and lose
// the later ones.
gboolean ocurrencia(ICalComponent*, ICalTime* inicio, ICalTime*, gpointer dato, GCancellable*,
                    GError**) {
  auto* x = static_cast<Expansion*>(dato);
  const auto t = instante(inicio, nullptr);
  if (!t) return TRUE;
  // An occurrence changed on its own comes as a component of its own.
  if (x->cambiadas->contains({x->suelta->uid, *t})) return TRUE;
  Cita c = cita(*x->suelta, *x->coleccion);
  // The series has an empty rid, so cita copied its rule; a single occurrence must not carry it.
  c.regla.reset();
  Propio<> rid(i_cal_time_as_ical_string(inicio));
  c.id = id(x->suelta->uid, rid ? rid.get() : "");
  c.inicio = *t;
  // The occurrence keeps the event's length: whole days for a whole-day event, else the real
  // duration (the expansion's own end moves with the clock across a daylight-saving change).
  if (x->suelta->todoDia)
    c.fin = dias::suma(*t, x->suelta->diasDeFecha);
  else if (x->suelta->inicio && x->suelta->fin)
    c.fin = *t + (*x->suelta->fin - *x->suelta->inicio);
  else
    c.fin = *t;
  (*x->sale)(std::move(c), nullptr);
  return TRUE;
}

}  // namespace

ICalTimezone* zonaLocal() {
  std::string nombre;
  // A leading colon is allowed in TZ: ":Europe/Madrid" is looked up as "Europe/Madrid".
  if (const char* tz = g_getenv("TZ"); tz && *tz) nombre = tz[0] == ':' ? tz + 1 : tz;
  // A TZ that is not the name of a built-in zone also falls back on the system's setting.
  if (nombre.empty() || !i_cal_timezone_get_builtin_timezone(nombre.c_str())) {
    Propio<> sistema(e_cal_util_get_system_timezone_location());
    nombre = sistema ? sistema.get() : "";
  }
  ICalTimezone* z = nombre.empty() ? nullptr : i_cal_timezone_get_builtin_timezone(nombre.c_str());
  return z ? z : i_cal_timezone_get_utc_timezone();
}

// The separator is written even when rid is empty, so uid "a" alone gives "a" plus the separator,
// and partes gets back "a" and "".
std::string id(const std::string& uid, const std::string& rid) { return uid + kSeparador + rid; }

// Expects an identity made by id, because the split relies on the separator being there.
std::pair<std::string, std::string> partes(const std::string& id) {
  const auto corte = id.find(kSeparador);
  return {id.substr(0, corte), id.substr(corte + 1)};
}

// Works in two passes, because a changed occurrence may come after its series in componentes and
// cambiadas must be complete before anything is expanded. The first pass also finishes filling
// sueltas, so the pointers into it that the second hands out stay valid.
void citas(const std::vector<ICalComponent*>& componentes, const std::string& coleccion,
           fecha::Instante desde, fecha::Instante hasta, Zonas zonas,
           const std::function<void(Cita, ICalComponent*)>& sale) {
  std::vector<Suelta> sueltas;
  sueltas.reserve(componentes.size());
  std::set<std::pair<std::string, fecha::Instante>> cambiadas;
  for (ICalComponent* c : componentes) {
    sueltas.push_back(desarma(c, zonas));
    // A changed occurrence without a start is left out of the set: the second pass will not
    // deliver it, so the series keeps its own occurrence at that place.
    if (!sueltas.back().rid.empty() && sueltas.back().inicio)
      if (auto t = original(c, zonas)) cambiadas.insert({sueltas.back().uid, *t});
  }
  Objeto<ICalTime> inicio = enUtc(desde), fin = enUtc(hasta);
  for (std::size_t i = 0; i < componentes.size(); ++i) {
    const Suelta& s = sueltas[i];
    if (!s.inicio) continue;
    if (s.rid.empty() && e_cal_util_component_has_recurrences(componentes[i])) {
      Expansion x{&s, &coleccion, &cambiadas, &sale};
      Error e;
      e_cal_recur_generate_instances_sync(componentes[i], inicio.get(), fin.get(), ocurrencia, &x,
                                          zonas.busca, zonas.dato, zonaLocal(), nullptr, fuera(e));
    } else {
      // The window limits only the expansion; single events and changed occurrences are passed on
      // without comparing their dates to it.
      sale(cita(s, coleccion), componentes[i]);
    }
  }
}

// Needs no set of changed occurrences: the series is not expanded, so nothing can appear twice.
void enteras(const std::vector<ICalComponent*>& componentes, const std::string& coleccion,
             Zonas zonas, const std::function<void(Cita, ICalComponent*)>& sale) {
  for (ICalComponent* c : componentes) {
    const Suelta s = desarma(c, zonas);
    if (s.inicio) sale(cita(s, coleccion), c);
  }
}

std::optional<std::string> regla(const std::string& texto) {
  Objeto<ICalRecurrence> r(i_cal_recurrence_new_from_string(texto.c_str()));
  // Text may parse into a recurrence that has no frequency, which does not count as a rule.
  if (!r || i_cal_recurrence_get_freq(r.get()) == I_CAL_NO_RECURRENCE) return std::nullopt;
  return textoDeRegla(r.get());
}

// Reads both dates without checking them, so the caller must have made sure they are set. Working
// on a clone leaves leido as it was read, whatever becomes of the result.
Objeto<ICalComponent> componente(const Cita& cita, ICalComponent* leido) {
  Objeto<ICalComponent> c;
  if (leido) {
    c = toma(i_cal_component_clone(leido));
  } else {
    c = toma(i_cal_component_new_vevent());
    Propio<> uid(e_util_generate_uid());
    i_cal_component_set_uid(c.get(), uid.get());
    i_cal_component_take_property(
        c.get(), i_cal_property_new_dtstamp(enUtc(std::chrono::system_clock::now()).get()));
    if (cita.url) i_cal_component_take_property(c.get(), i_cal_property_new_url(cita.url->c_str()));
  }
  // A missing title is written as an empty summary, so an old title does not survive in the clone.
  i_cal_component_set_summary(c.get(), cita.titulo.value_or("").c_str());
  // The old dates and rule go first because the new ones are added, not replaced; otherwise a
  // clone would hold two DTSTARTs. DURATION goes too, since iCalendar does not allow it beside
  // DTEND.
  quitaTodas(c.get(), I_CAL_DTSTART_PROPERTY);
  quitaTodas(c.get(), I_CAL_DTEND_PROPERTY);
  quitaTodas(c.get(), I_CAL_DURATION_PROPERTY);
  quitaTodas(c.get(), I_CAL_RRULE_PROPERTY);
  Objeto<ICalRecurrence> r;
  if (cita.regla) r = toma(i_cal_recurrence_new_from_string(cita.regla->c_str()));
  if (r) {
    ICalTimezone* zona = zonaLocal();
    // Start and end differ only in the property's constructor, so each instant is paired with its
    // own.
    for (auto [t, nueva] : {std::pair{*cita.inicio, &i_cal_property_new_dtstart},
                            {*cita.fin, &i_cal_property_new_dtend}}) {
      // The wall-clock time, written with the zone's TZID (a time that holds the zone itself is
      // written as UTC).
      Objeto<ICalTime> local(toma(i_cal_time_new_from_timet_with_zone(aUnix(t), FALSE, zona)));
      // Clearing the zone leaves the hour and minute as they are; the TZID parameter added below
      // then says where they apply.
      i_cal_time_set_timezone(local.get(), nullptr);
      ICalProperty* p = nueva(local.get());
      if (zona != i_cal_timezone_get_utc_timezone())
        i_cal_property_take_parameter(p, i_cal_parameter_new_tzid(i_cal_timezone_get_tzid(zona)));
      // The component takes ownership of p here, so it is not released in this function.
      i_cal_component_take_property(c.get(), p);
    }
    i_cal_component_take_property(c.get(), i_cal_property_new_rrule(r.get()));
  } else {
    i_cal_component_take_property(c.get(), i_cal_property_new_dtstart(enUtc(*cita.inicio).get()));
    i_cal_component_take_property(c.get(), i_cal_property_new_dtend(enUtc(*cita.fin).get()));
  }
  // Removed even when there is no new place, so that clearing the place in the Cita also clears it
  // in the event.
  quitaTodas(c.get(), I_CAL_LOCATION_PROPERTY);
  if (cita.lugar) i_cal_component_set_location(c.get(), cita.lugar->c_str());
  return c;
}

}  // namespace orvesta::ical
