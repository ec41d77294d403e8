#include "calendar/tienda_eds.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
#include <libical/ical.h>

#include <cmath>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "calendar/dias.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/obrero.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;

constexpr char kRegistro[] = "org.gnome.evolution.dataserver.Sources5";
constexpr char kFabrica[] = "org.gnome.evolution.dataserver.Calendar8";
constexpr char kLocal[] = "local-stub";
constexpr char kPrefijo[] = "orvesta-";  // the uid of the calendars we make
constexpr char kSeparador = '\x1f';      // between uid and recurrence id in a Cita's id
constexpr char kAlReves[] = "La cita acabaría antes de empezar";
// A burst of changes gives one notification this long after its first change.
constexpr guint kRafagaMs = 250;

// The thread-default main context for EDS calls of one scope; what it has queued (the registry's
// news of sources added and removed) is taken in first, so reads see the current sources.
class EnContexto {
 public:
  explicit EnContexto(GMainContext* c) : c_(c) {
    g_main_context_push_thread_default(c_);
    while (g_main_context_iteration(c_, FALSE)) {
    }
  }
  ~EnContexto() { g_main_context_pop_thread_default(c_); }
  EnContexto(const EnContexto&) = delete;
  EnContexto& operator=(const EnContexto&) = delete;

 private:
  GMainContext* c_;
};

std::string mensaje(const Error& e) {
  return e && e->message ? e->message : "Error desconocido del calendario";
}

// The unique name that owns `nombre` on the session bus now; empty when none does.
std::string dueno(const char* nombre) {
  Error e;
  Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, fuera(e)));
  if (!bus) return {};
  Variante r(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "GetNameOwner",
                                         g_variant_new("(s)", nombre), G_VARIANT_TYPE("(s)"),
                                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, fuera(e)));
  if (!r) return {};
  const char* unico = nullptr;
  g_variant_get(r.get(), "(&s)", &unico);
  return unico ? unico : "";
}

// The process's time zone as an iCalendar zone: TZ, else the system's.
ICalTimezone* zonaLocal() {
  std::string nombre;
  if (const char* tz = g_getenv("TZ"); tz && *tz) nombre = tz[0] == ':' ? tz + 1 : tz;
  if (nombre.empty() || !i_cal_timezone_get_builtin_timezone(nombre.c_str())) {
    Propio<> sistema(e_cal_util_get_system_timezone_location());
    nombre = sistema ? sistema.get() : "";
  }
  ICalTimezone* z = nombre.empty() ? nullptr : i_cal_timezone_get_builtin_timezone(nombre.c_str());
  return z ? z : i_cal_timezone_get_utc_timezone();
}

fecha::Instante deUnix(time_t s) { return std::chrono::system_clock::from_time_t(s); }

time_t aUnix(fecha::Instante t) { return std::chrono::system_clock::to_time_t(t); }

// An iCalendar time as an instant: a date is its local midnight, a floating time is local.
std::optional<fecha::Instante> instante(ICalTime* t, ICalTimezone* zona) {
  if (!t || i_cal_time_is_null_time(t)) return std::nullopt;
  gint a, m, d, h = 0, mi = 0, s = 0;
  i_cal_time_get_date(t, &a, &m, &d);
  if (i_cal_time_is_date(t)) return dias::local(a, m, d);
  if (i_cal_time_is_utc(t)) return deUnix(i_cal_time_as_timet(t));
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
  while (Objeto<ICalProperty> p{i_cal_component_get_first_property(c, tipo)})
    i_cal_component_remove_property(c, p.get());
}

Objeto<ICalTime> enUtc(fecha::Instante t) {
  return toma(
      i_cal_time_new_from_timet_with_zone(aUnix(t), FALSE, i_cal_timezone_get_utc_timezone()));
}

// What one stored component says, its times resolved.
struct Suelta {
  std::string uid, rid;
  std::optional<std::string> titulo, lugar, url;
  std::optional<fecha::Instante> inicio, fin;
  bool todoDia = false;
  int diasDeFecha = 0;  // for a whole-day event: how many days it lasts
};

// The zone a property's TZID names, through the calendar's own zones.
icaltimezone* zonaNativa(icalproperty* p, ECalClient* cliente) {
  icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
  const char* nombre = tzid ? icalparameter_get_tzid(tzid) : nullptr;
  if (!nombre) return nullptr;
  ICalTimezone* z = e_cal_client_tzlookup_cb(nombre, cliente, nullptr, nullptr);
  return z ? static_cast<icaltimezone*>(i_cal_object_get_native(I_CAL_OBJECT(z))) : nullptr;
}

std::optional<fecha::Instante> instante(icaltimetype t, icaltimezone* zona) {
  if (icaltime_is_null_time(t)) return std::nullopt;
  if (t.is_date) return dias::local(t.year, t.month, t.day);
  if (icaltime_is_utc(t)) return deUnix(icaltime_as_timet(t));
  if (!zona) zona = const_cast<icaltimezone*>(t.zone);
  if (zona) return deUnix(icaltime_as_timet_with_zone(t, zona));
  return dias::local(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Read through libical itself: the wrappers cost an object for every property looked at.
Suelta desarma(ICalComponent* c, ECalClient* cliente) {
  auto* n = static_cast<icalcomponent*>(i_cal_object_get_native(I_CAL_OBJECT(c)));
  Suelta s;
  s.uid = icalcomponent_get_uid(n) ? icalcomponent_get_uid(n) : "";
  if (icalcomponent_get_first_property(n, ICAL_SUMMARY_PROPERTY))
    s.titulo = textoDe(icalcomponent_get_summary(n));
  if (icalcomponent_get_first_property(n, ICAL_LOCATION_PROPERTY))
    s.lugar = textoDe(icalcomponent_get_location(n));
  if (icalproperty* u = icalcomponent_get_first_property(n, ICAL_URL_PROPERTY))
    s.url = textoDe(icalproperty_get_url(u));
  if (icalproperty* r = icalcomponent_get_first_property(n, ICAL_RECURRENCEID_PROPERTY))
    s.rid = textoDe(icaltime_as_ical_string(icalproperty_get_recurrenceid(r))).value_or("");
  icalproperty* ini = icalcomponent_get_first_property(n, ICAL_DTSTART_PROPERTY);
  if (!ini) return s;
  const icaltimetype t0 = icalproperty_get_dtstart(ini);
  s.inicio = instante(t0, zonaNativa(ini, cliente));
  s.todoDia = t0.is_date;
  if (icalproperty* fin = icalcomponent_get_first_property(n, ICAL_DTEND_PROPERTY)) {
    s.fin = instante(icalproperty_get_dtend(fin), zonaNativa(fin, cliente));
    if (s.todoDia && s.inicio && s.fin)
      s.diasDeFecha =
          int(std::lround(std::chrono::duration<double>(*s.fin - *s.inicio).count() / 86400));
  } else if (icalproperty* dur = icalcomponent_get_first_property(n, ICAL_DURATION_PROPERTY)) {
    const icaldurationtype d = icalproperty_get_duration(dur);
    if (s.todoDia) {
      s.diasDeFecha = int(d.days + 7 * d.weeks);
      if (s.inicio) s.fin = dias::suma(*s.inicio, s.diasDeFecha);
    } else if (s.inicio) {
      s.fin = *s.inicio + std::chrono::seconds(icaldurationtype_as_int(d));
    }
  } else if (s.todoDia) {
    s.diasDeFecha = 1;
    if (s.inicio) s.fin = dias::suma(*s.inicio, 1);
  } else {
    s.fin = s.inicio;
  }
  return s;
}

Cita cita(const Suelta& s, const std::string& coleccion) {
  Cita c;
  c.id = s.uid + kSeparador + s.rid;
  c.coleccion = coleccion;
  c.url = s.url;
  c.titulo = s.titulo;
  c.lugar = s.lugar;
  c.inicio = s.inicio;
  c.fin = s.fin;
  c.todoDia = s.todoDia;
  return c;
}

struct Expansion {
  const Suelta* suelta;
  const std::string* coleccion;
  const std::set<std::pair<std::string, fecha::Instante>>* cambiadas;
  std::vector<Cita>* salida;
};

gboolean ocurrencia(ICalComponent*, ICalTime* inicio, ICalTime*, gpointer dato, GCancellable*,
                    GError**) {
  auto* x = static_cast<Expansion*>(dato);
  const auto t = instante(inicio, nullptr);
  if (!t) return TRUE;
  // An occurrence changed on its own comes as a component of its own.
  if (x->cambiadas->contains({x->suelta->uid, *t})) return TRUE;
  Cita c = cita(*x->suelta, *x->coleccion);
  Propio<> rid(i_cal_time_as_ical_string(inicio));
  c.id = x->suelta->uid + kSeparador + (rid ? rid.get() : "");
  c.inicio = *t;
  // The occurrence keeps the event's length: whole days for a whole-day event, else the real
  // duration (the expansion's own end moves with the clock across a daylight-saving change).
  if (x->suelta->todoDia)
    c.fin = dias::suma(*t, x->suelta->diasDeFecha);
  else if (x->suelta->inicio && x->suelta->fin)
    c.fin = *t + (*x->suelta->fin - *x->suelta->inicio);
  else
    c.fin = *t;
  x->salida->push_back(std::move(c));
  return TRUE;
}

}  // namespace

// What the store keeps between calls, all of it on the bridge's thread.
struct TiendaEds::Estado {
  struct Leida {
    std::string coleccion;
    Objeto<ICalComponent> componente;
  };
  struct Lote {
    std::vector<Objeto<ICalComponent>> nuevas, cambiadas;
    std::vector<std::pair<std::string, std::string>> quitadas;  // uid, recurrence id
  };

  Contexto contexto{g_main_context_new()};
  Objeto<ESourceRegistry> registro;
  // Who served the registry and the clients when they were made: a service that went and came
  // back leaves objects that talk to nobody.
  std::string duenoRegistro, duenoFabrica;
  std::map<std::string, Objeto<ECalClient>> clientes;
  std::map<std::string, Leida> leidas;  // by Cita id, from the last read of one calendar
  std::map<std::string, Lote> pendientes;

  void suelta() {
    pendientes.clear();
    leidas.clear();
    clientes.clear();
    registro.reset();
  }

  bool conecta(std::string* error = nullptr) {
    if (registro) return true;
    Error e;
    registro = toma(e_source_registry_new_sync(nullptr, fuera(e)));
    if (!registro && error) *error = mensaje(e);
    return bool(registro);
  }

  ECalClient* cliente(const std::string& uid, std::string* error) {
    if (auto c = clientes.find(uid); c != clientes.end()) return c->second.get();
    if (!conecta(error)) return nullptr;
    Objeto<ESource> fuente(e_source_registry_ref_source(registro.get(), uid.c_str()));
    if (!fuente) {
      if (error) *error = "El calendario ya no existe";
      return nullptr;
    }
    Error e;
    // Waiting for "connected" waits the whole time on a local calendar: do not wait.
    Objeto<ECalClient> c(E_CAL_CLIENT(e_cal_client_connect_sync(
        fuente.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, fuera(e))));
    if (!c) {
      if (error) *error = mensaje(e);
      return nullptr;
    }
    e_cal_client_set_default_timezone(c.get(), zonaLocal());
    return clientes.emplace(uid, std::move(c)).first->second.get();
  }

  // The events of one calendar overlapping [desde, hasta), recurring ones expanded.
  bool lee(const std::string& uid, fecha::Instante desde, fecha::Instante hasta, bool guardar,
           std::vector<Cita>& salida) {
    ECalClient* c = cliente(uid, nullptr);
    if (!c) return false;
    Propio<> d(isodate_from_time_t(aUnix(desde)));
    Propio<> h(isodate_from_time_t(aUnix(hasta)));
    Propio<> sexp(g_strdup_printf("(occur-in-time-range? (make-time \"%s\") (make-time \"%s\"))",
                                  d.get(), h.get()));
    GSList* lista = nullptr;
    Error e;
    if (!e_cal_client_get_object_list_sync(c, sexp.get(), &lista, nullptr, fuera(e))) {
      // Perhaps the calendar's backend went and came back: once more on a fresh connection.
      clientes.erase(uid);
      c = cliente(uid, nullptr);
      if (!c || !e_cal_client_get_object_list_sync(c, sexp.get(), &lista, nullptr, nullptr)) {
        clientes.erase(uid);
        return false;
      }
    }
    std::vector<ICalComponent*> comps;
    for (GSList* l = lista; l; l = l->next) comps.push_back(static_cast<ICalComponent*>(l->data));

    std::vector<Suelta> sueltas;
    sueltas.reserve(comps.size());
    std::set<std::pair<std::string, fecha::Instante>> cambiadas;
    for (ICalComponent* comp : comps) {
      sueltas.push_back(desarma(comp, c));
      if (!sueltas.back().rid.empty() && sueltas.back().inicio) {
        auto* n = static_cast<icalcomponent*>(i_cal_object_get_native(I_CAL_OBJECT(comp)));
        icalproperty* r = icalcomponent_get_first_property(n, ICAL_RECURRENCEID_PROPERTY);
        if (auto original = instante(icalproperty_get_recurrenceid(r), zonaNativa(r, c)))
          cambiadas.insert({sueltas.back().uid, *original});
      }
    }
    Objeto<ICalTime> inicio = enUtc(desde), fin = enUtc(hasta);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const Suelta& s = sueltas[i];
      if (!s.inicio) continue;
      if (s.rid.empty() && e_cal_util_component_has_recurrences(comps[i])) {
        Expansion x{&s, &uid, &cambiadas, &salida};
        Error ee;
        e_cal_recur_generate_instances_sync(comps[i], inicio.get(), fin.get(), ocurrencia, &x,
                                            e_cal_client_tzlookup_cb, c, zonaLocal(), nullptr,
                                            fuera(ee));
      } else {
        salida.push_back(cita(s, uid));
        if (guardar) {  // kept as read, for a later save or removal
          leidas[salida.back().id] = {uid, toma(comps[i])};
          comps[i] = nullptr;
        }
      }
    }
    for (ICalComponent* comp : comps)
      if (comp) g_object_unref(comp);
    g_slist_free(lista);
    return true;
  }
};

// Watches every enabled calendar and the list of calendars from a thread of its own, and hands
// a burst of changes to the main loop as one call.
class TiendaEds::Centinela {
 public:
  // Returns once the calendars are watched.
  explicit Centinela(std::function<void()> f) : f_(std::move(f)), hilo_([this] { corre(); }) {
    listo_.get_future().wait();
  }
  ~Centinela() {
    vivo_.reset();  // a call already handed to the main loop is dropped
    g_main_context_invoke(
        contexto_.get(),
        +[](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        bucle_);
    hilo_.join();
  }

 private:
  void corre() {
    g_main_context_push_thread_default(contexto_.get());
    const guint vigilaRegistro =
        g_bus_watch_name(G_BUS_TYPE_SESSION, kRegistro, G_BUS_NAME_WATCHER_FLAGS_NONE,
                         &Centinela::aparece, &Centinela::desaparece, this, nullptr);
    const guint vigilaFabrica =
        g_bus_watch_name(G_BUS_TYPE_SESSION, kFabrica, G_BUS_NAME_WATCHER_FLAGS_NONE,
                         &Centinela::aparece, &Centinela::desaparece, this, nullptr);
    rehace();
    // What changed before the views were open is read once more.
    pulso(false);
    listo_.set_value();
    g_main_loop_run(bucle_);
    g_bus_unwatch_name(vigilaRegistro);
    g_bus_unwatch_name(vigilaFabrica);
    if (temporizador_) {
      g_source_destroy(temporizador_);
      g_source_unref(std::exchange(temporizador_, nullptr));
    }
    vistas_.clear();
    clientes_.clear();
    registro_.reset();
    while (g_main_context_iteration(contexto_.get(), FALSE)) {
    }
    g_main_context_pop_thread_default(contexto_.get());
    g_main_loop_unref(bucle_);
  }

  // Opens a view of every enabled calendar. The views report nothing of what is already there.
  void rehace() {
    vistas_.clear();
    clientes_.clear();
    if (!registro_) {
      registro_ = toma(e_source_registry_new_sync(nullptr, nullptr));
      if (!registro_) return;
      // Not "source-changed": opening a calendar changes its source's connection status.
      for (const char* senal :
           {"source-added", "source-removed", "source-enabled", "source-disabled"})
        g_signal_connect(registro_.get(), senal, G_CALLBACK(&Centinela::cambioDeFuente), this);
    }
    Lista fuentes(e_source_registry_list_enabled(registro_.get(), E_SOURCE_EXTENSION_CALENDAR));
    for (GList* l = fuentes.get(); l; l = l->next) {
      auto* fuente = static_cast<ESource*>(l->data);
      Objeto<ECalClient> c(E_CAL_CLIENT(e_cal_client_connect_sync(
          fuente, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr)));
      if (!c) continue;
      ECalClientView* v = nullptr;
      if (!e_cal_client_get_view_sync(c.get(), "#t", &v, nullptr, nullptr) || !v) continue;
      Objeto<ECalClientView> vista(v);
      e_cal_client_view_set_flags(vista.get(), E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
      for (const char* senal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(vista.get(), senal, G_CALLBACK(&Centinela::cambioDeCita), this);
      e_cal_client_view_start(vista.get(), nullptr);
      vistas_.push_back(std::move(vista));
      clientes_.push_back(std::move(c));
    }
  }

  static void cambioDeCita(ECalClientView*, gpointer, gpointer yo) {
    static_cast<Centinela*>(yo)->pulso(false);
  }
  static void cambioDeFuente(ESourceRegistry*, ESource*, gpointer yo) {
    static_cast<Centinela*>(yo)->pulso(true);
  }
  static void aparece(GDBusConnection*, const gchar*, const gchar*, gpointer yo) {
    auto* v = static_cast<Centinela*>(yo);
    if (v->perdido_) {
      v->perdido_ = false;
      v->registro_.reset();  // the service started again: everything afresh
      v->pulso(true);
    }
  }
  static void desaparece(GDBusConnection*, const gchar*, gpointer yo) {
    static_cast<Centinela*>(yo)->perdido_ = true;
  }

  void pulso(bool rehacer) {
    rehacer_ = rehacer_ || rehacer;
    if (temporizador_) return;
    temporizador_ = g_timeout_source_new(kRafagaMs);
    g_source_set_callback(
        temporizador_,
        +[](gpointer yo) -> gboolean {
          auto* v = static_cast<Centinela*>(yo);
          g_source_unref(std::exchange(v->temporizador_, nullptr));
          if (std::exchange(v->rehacer_, false)) v->rehace();
          Obrero::alPrincipal([f = v->f_, vivo = std::weak_ptr<int>(v->vivo_)] {
            if (!vivo.expired()) f();
          });
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(temporizador_, contexto_.get());
  }

  std::function<void()> f_;
  std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
  Contexto contexto_{g_main_context_new()};
  GMainLoop* bucle_ = g_main_loop_new(contexto_.get(), FALSE);
  Objeto<ESourceRegistry> registro_;
  std::vector<Objeto<ECalClient>> clientes_;
  std::vector<Objeto<ECalClientView>> vistas_;
  GSource* temporizador_ = nullptr;  // the burst under way; one reference of ours
  bool rehacer_ = false;
  bool perdido_ = false;
  std::promise<void> listo_;
  std::thread hilo_;  // last: it starts once everything above is made
};

TiendaEds::TiendaEds() : e_(std::make_unique<Estado>()) {}

TiendaEds::~TiendaEds() {
  centinela_.reset();
  EnContexto en(e_->contexto.get());
  e_.reset();
}

void TiendaEds::alCambiar(std::function<void()> f) { alCambiar_ = std::move(f); }

bool TiendaEds::acceso() {
  EnContexto en(e_->contexto.get());
  // A service that went since it was last asked: what talked to it is made afresh.
  if (e_->registro && dueno(kRegistro) != e_->duenoRegistro) e_->suelta();
  if (!e_->clientes.empty() && dueno(kFabrica) != e_->duenoFabrica) e_->clientes.clear();
  bool hay = false;
  // A service that has just started again may not answer yet: a few tries, a moment apart.
  for (int intento = 0; intento < 5 && !hay; ++intento) {
    if (intento > 0) {
      e_->suelta();
      std::this_thread::sleep_for(200ms);
    }
    hay = e_->conecta();
    if (hay) {
      Objeto<ESource> porOmision(e_source_registry_ref_default_calendar(e_->registro.get()));
      hay = porOmision && e_->cliente(e_source_get_uid(porOmision.get()), nullptr);
    }
  }
  if (hay) {
    e_->duenoRegistro = dueno(kRegistro);
    e_->duenoFabrica = dueno(kFabrica);
  }
  acceso_ = hay;
  if (hay && alCambiar_ && !centinela_) centinela_ = std::make_unique<Centinela>(alCambiar_);
  return hay;
}

std::vector<Cuenta> TiendaEds::cuentas() {
  EnContexto en(e_->contexto.get());
  std::vector<Cuenta> r;
  if (!e_->conecta()) return r;
  if (Objeto<ESource> local{e_source_registry_ref_source(e_->registro.get(), kLocal)})
    r.push_back({kLocal, Cuenta::Clase::local, e_source_get_display_name(local.get())});
  Lista colecciones(
      e_source_registry_list_enabled(e_->registro.get(), E_SOURCE_EXTENSION_COLLECTION));
  for (GList* l = colecciones.get(); l; l = l->next) {
    auto* f = static_cast<ESource*>(l->data);
    auto* ext = E_SOURCE_COLLECTION(e_source_get_extension(f, E_SOURCE_EXTENSION_COLLECTION));
    if (!e_source_collection_get_calendar_enabled(ext)) continue;
    const char* motor = e_source_backend_get_backend_name(E_SOURCE_BACKEND(ext));
    const bool caldav = (motor && std::string_view(motor) == "caldav") ||
                        e_source_has_extension(f, E_SOURCE_EXTENSION_GOA) ||
                        e_source_has_extension(f, E_SOURCE_EXTENSION_UOA);
    r.push_back({e_source_get_uid(f), caldav ? Cuenta::Clase::caldav : Cuenta::Clase::otra,
                 e_source_get_display_name(f)});
  }
  return r;
}

std::optional<std::string> TiendaEds::cuentaPorOmision() {
  EnContexto en(e_->contexto.get());
  if (!e_->conecta()) return std::nullopt;
  Objeto<ESource> f(e_source_registry_ref_default_calendar(e_->registro.get()));
  const char* padre = f ? e_source_get_parent(f.get()) : nullptr;
  if (!padre || !*padre) return std::nullopt;
  return std::string(padre);
}

std::optional<Coleccion> TiendaEds::coleccion(const std::string& id) {
  EnContexto en(e_->contexto.get());
  if (!e_->conecta()) return std::nullopt;
  Objeto<ESource> f(e_source_registry_ref_source(e_->registro.get(), id.c_str()));
  if (!f || !e_source_has_extension(f.get(), E_SOURCE_EXTENSION_CALENDAR)) return std::nullopt;
  return Coleccion{id, e_source_get_display_name(f.get())};
}

std::optional<std::string> TiendaEds::renombra(const std::string& id, const std::string& titulo) {
  EnContexto en(e_->contexto.get());
  std::string error;
  if (!e_->conecta(&error)) return error;
  Objeto<ESource> f(e_source_registry_ref_source(e_->registro.get(), id.c_str()));
  if (!f) return "El calendario ya no existe";
  e_source_set_display_name(f.get(), titulo.c_str());
  Error e;
  if (!e_source_write_sync(f.get(), nullptr, fuera(e))) return mensaje(e);
  return std::nullopt;
}

std::variant<Coleccion, std::string> TiendaEds::crea(const std::string& titulo,
                                                     const std::string& cuenta, Color color) {
  EnContexto en(e_->contexto.get());
  std::string error;
  if (!e_->conecta(&error)) return error;
  ESourceRegistry* registro = e_->registro.get();

  // A calendar of ours that an interrupted earlier try left behind is taken, not made twice.
  Lista todas(e_source_registry_list_sources(registro, E_SOURCE_EXTENSION_CALENDAR));
  for (GList* l = todas.get(); l; l = l->next) {
    auto* f = static_cast<ESource*>(l->data);
    const char* padre = e_source_get_parent(f);
    if (g_str_has_prefix(e_source_get_uid(f), kPrefijo) && titulo == e_source_get_display_name(f) &&
        padre && cuenta == padre)
      return Coleccion{e_source_get_uid(f), titulo};
  }

  Objeto<ESource> padre(e_source_registry_ref_source(registro, cuenta.c_str()));
  if (!padre) return "La cuenta ya no existe";
  Propio<> aleatorio(g_uuid_string_random());
  const std::string uid = kPrefijo + std::string(aleatorio.get());
  Error e;
  Objeto<ESource> nueva(e_source_new_with_uid(uid.c_str(), nullptr, fuera(e)));
  if (!nueva) return mensaje(e);
  e_source_set_parent(nueva.get(), cuenta.c_str());
  e_source_set_display_name(nueva.get(), titulo.c_str());
  auto* ext = E_SOURCE_CALENDAR(e_source_get_extension(nueva.get(), E_SOURCE_EXTENSION_CALENDAR));
  Propio<> rgb(g_strdup_printf("#%02x%02x%02x", int(std::lround(color.r * 255)),
                               int(std::lround(color.g * 255)), int(std::lround(color.b * 255))));
  e_source_selectable_set_color(E_SOURCE_SELECTABLE(ext), rgb.get());

  bool hecho;
  if (cuenta == kLocal) {
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(ext), "local");
    hecho = e_source_registry_commit_source_sync(registro, nueva.get(), nullptr, fuera(e));
  } else if (e_source_has_extension(padre.get(), E_SOURCE_EXTENSION_COLLECTION)) {
    hecho = e_source_remote_create_sync(padre.get(), nueva.get(), nullptr, fuera(e));
  } else {
    return "Esta cuenta no admite calendarios nuevos";
  }
  if (!hecho) {
    // Nothing half-made stays behind, as far as the registry still answers.
    if (Objeto<ESource> resto{e_source_registry_ref_source(registro, uid.c_str())})
      e_source_remove_sync(resto.get(), nullptr, nullptr);
    return mensaje(e);
  }
  if (cuenta != kLocal) {
    // The server names the calendar it made; it shows up as a new calendar of the account.
    for (int i = 0; i < 100; ++i) {
      Lista ahora(e_source_registry_list_sources(registro, E_SOURCE_EXTENSION_CALENDAR));
      for (GList* l = ahora.get(); l; l = l->next) {
        auto* f = static_cast<ESource*>(l->data);
        const char* p = e_source_get_parent(f);
        bool antes = false;
        for (GList* v = todas.get(); v; v = v->next)
          antes = antes || e_source_equal(f, static_cast<ESource*>(v->data));
        if (!antes && p && cuenta == p && titulo == e_source_get_display_name(f))
          return Coleccion{e_source_get_uid(f), titulo};
      }
      g_usleep(100000);
      while (g_main_context_iteration(e_->contexto.get(), FALSE)) {
      }
    }
    return "La cuenta no mostró el calendario nuevo";
  }
  return Coleccion{uid, titulo};
}

std::optional<std::vector<Cita>> TiendaEds::citas(fecha::Instante desde, fecha::Instante hasta,
                                                  const std::string* coleccion) {
  EnContexto en(e_->contexto.get());
  if (!e_->conecta()) return std::nullopt;
  std::vector<Cita> salida;
  if (coleccion) {
    e_->leidas.clear();
    if (!e_->lee(*coleccion, desde, hasta, true, salida)) return std::nullopt;
    return salida;
  }
  Lista fuentes(e_source_registry_list_enabled(e_->registro.get(), E_SOURCE_EXTENSION_CALENDAR));
  int leidos = 0, fallidos = 0;
  for (GList* l = fuentes.get(); l; l = l->next) {
    // One calendar that cannot be read (an account off line) does not hide the others.
    if (e_->lee(e_source_get_uid(static_cast<ESource*>(l->data)), desde, hasta, false, salida))
      ++leidos;
    else
      ++fallidos;
  }
  if (leidos == 0 && fallidos > 0) return std::nullopt;
  return salida;
}

std::optional<std::string> TiendaEds::guarda(const Cita& cita) {
  if (!cita.inicio || !cita.fin) return "La cita no tiene fechas";
  // The store itself would take it; the calendar bridge relies on a refusal.
  if (*cita.fin < *cita.inicio) return std::string(kAlReves);
  Objeto<ICalComponent> c;
  std::string coleccion;
  const bool nueva = cita.id.empty();
  if (nueva) {
    c = toma(i_cal_component_new_vevent());
    Propio<> uid(e_util_generate_uid());
    i_cal_component_set_uid(c.get(), uid.get());
    i_cal_component_take_property(
        c.get(), i_cal_property_new_dtstamp(enUtc(std::chrono::system_clock::now()).get()));
    if (cita.url) i_cal_component_take_property(c.get(), i_cal_property_new_url(cita.url->c_str()));
    coleccion = cita.coleccion;
  } else {
    auto leida = e_->leidas.find(cita.id);
    if (leida == e_->leidas.end()) return "La cita ya no está en el calendario";
    c = toma(i_cal_component_clone(leida->second.componente.get()));
    coleccion = leida->second.coleccion;
  }
  i_cal_component_set_summary(c.get(), cita.titulo.value_or("").c_str());
  quitaTodas(c.get(), I_CAL_DTSTART_PROPERTY);
  quitaTodas(c.get(), I_CAL_DTEND_PROPERTY);
  quitaTodas(c.get(), I_CAL_DURATION_PROPERTY);
  i_cal_component_take_property(c.get(), i_cal_property_new_dtstart(enUtc(*cita.inicio).get()));
  i_cal_component_take_property(c.get(), i_cal_property_new_dtend(enUtc(*cita.fin).get()));
  quitaTodas(c.get(), I_CAL_LOCATION_PROPERTY);
  if (cita.lugar) i_cal_component_set_location(c.get(), cita.lugar->c_str());
  auto& lote = e_->pendientes[coleccion];
  (nueva ? lote.nuevas : lote.cambiadas).push_back(std::move(c));
  return std::nullopt;
}

std::optional<std::string> TiendaEds::quita(const Cita& cita) {
  auto leida = e_->leidas.find(cita.id);
  if (leida == e_->leidas.end()) return "La cita ya no está en el calendario";
  const auto corte = cita.id.find(kSeparador);
  e_->pendientes[leida->second.coleccion].quitadas.emplace_back(cita.id.substr(0, corte),
                                                                cita.id.substr(corte + 1));
  return std::nullopt;
}

std::optional<std::string> TiendaEds::confirma() {
  EnContexto en(e_->contexto.get());
  std::optional<std::string> fallo;
  auto pendientes = std::move(e_->pendientes);
  e_->pendientes.clear();
  e_->leidas.clear();
  for (auto& [uid, lote] : pendientes) {
    std::string error;
    ECalClient* c = e_->cliente(uid, &error);
    if (!c) {
      fallo = fallo.value_or(error);
      continue;
    }
    Error e;
    bool bien = true;
    if (!lote.nuevas.empty()) {
      GSList* l = nullptr;
      for (auto it = lote.nuevas.rbegin(); it != lote.nuevas.rend(); ++it)
        l = g_slist_prepend(l, it->get());
      GSList* uids = nullptr;
      bien = e_cal_client_create_objects_sync(c, l, E_CAL_OPERATION_FLAG_NONE, &uids, nullptr,
                                              fuera(e));
      g_slist_free_full(uids, g_free);
      g_slist_free(l);
    }
    if (bien && !lote.cambiadas.empty()) {
      GSList* l = nullptr;
      for (auto it = lote.cambiadas.rbegin(); it != lote.cambiadas.rend(); ++it)
        l = g_slist_prepend(l, it->get());
      bien = e_cal_client_modify_objects_sync(c, l, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
                                              nullptr, fuera(e));
      g_slist_free(l);
    }
    if (bien && !lote.quitadas.empty()) {
      GSList* l = nullptr;
      for (const auto& [u, rid] : lote.quitadas)
        l = g_slist_prepend(l,
                            e_cal_component_id_new(u.c_str(), rid.empty() ? nullptr : rid.c_str()));
      bien = e_cal_client_remove_objects_sync(c, l, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
                                              nullptr, fuera(e));
      g_slist_free_full(l, reinterpret_cast<GDestroyNotify>(e_cal_component_id_free));
    }
    if (!bien) {
      fallo = fallo.value_or(mensaje(e));
      e_->clientes.erase(uid);
    }
  }
  return fallo;
}

void TiendaEds::reinicia() {
  EnContexto en(e_->contexto.get());
  e_->suelta();
}

}  // namespace orvesta
