#include "calendar/tienda_eds.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <cmath>
#include <thread>

#include "calendar/centinela_eds.h"
#include "calendar/ical.h"
#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;

constexpr char kLocal[] = "local-stub";
constexpr char kPrefijo[] = "orvesta-";  // the uid of the calendars we make
constexpr char kAlReves[] = "La cita acabaría antes de empezar";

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

std::string isoDe(fecha::Instante t) {
  Propio<> texto(isodate_from_time_t(std::chrono::system_clock::to_time_t(t)));
  return texto.get();
}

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
    e_cal_client_set_default_timezone(c.get(), ical::zonaLocal());
    return clientes.emplace(uid, std::move(c)).first->second.get();
  }

  // The events of one calendar overlapping [desde, hasta): recurring ones expanded, or whole
  // when they are kept to be changed.
  bool lee(const std::string& uid, fecha::Instante desde, fecha::Instante hasta, bool guardar,
           std::vector<Cita>& salida) {
    ECalClient* c = cliente(uid, nullptr);
    if (!c) return false;
    Propio<> sexp(g_strdup_printf("(occur-in-time-range? (make-time \"%s\") (make-time \"%s\"))",
                                  isoDe(desde).c_str(), isoDe(hasta).c_str()));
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
    std::vector<ICalComponent*> componentes;
    for (GSList* l = lista; l; l = l->next)
      componentes.push_back(static_cast<ICalComponent*>(l->data));
    const auto sale = [&](Cita cita, ICalComponent* propio) {
      // Kept as read, for a later save or removal.
      if (guardar && propio) leidas[cita.id] = {uid, comparte(propio)};
      salida.push_back(std::move(cita));
    };
    if (guardar)
      ical::enteras(componentes, uid, {e_cal_client_tzlookup_cb, c}, sale);
    else
      ical::citas(componentes, uid, desde, hasta, {e_cal_client_tzlookup_cb, c}, sale);
    g_slist_free_full(lista, g_object_unref);
    return true;
  }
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
  if (e_->registro && dueno(eds::kRegistro) != e_->duenoRegistro) e_->suelta();
  if (!e_->clientes.empty() && dueno(eds::kFabrica) != e_->duenoFabrica) e_->clientes.clear();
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
    e_->duenoRegistro = dueno(eds::kRegistro);
    e_->duenoFabrica = dueno(eds::kFabrica);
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
    c = ical::componente(cita, nullptr);
    coleccion = cita.coleccion;
  } else {
    auto leida = e_->leidas.find(cita.id);
    if (leida == e_->leidas.end()) return "La cita ya no está en el calendario";
    c = ical::componente(cita, leida->second.componente.get());
    coleccion = leida->second.coleccion;
  }
  auto& lote = e_->pendientes[coleccion];
  (nueva ? lote.nuevas : lote.cambiadas).push_back(std::move(c));
  return std::nullopt;
}

std::optional<std::string> TiendaEds::quita(const Cita& cita) {
  auto leida = e_->leidas.find(cita.id);
  if (leida == e_->leidas.end()) return "La cita ya no está en el calendario";
  e_->pendientes[leida->second.coleccion].quitadas.push_back(ical::partes(cita.id));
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
    // A recurring copy names its times in the local zone: the calendar has to know it.
    bool bien = lote.nuevas.empty() && lote.cambiadas.empty()
                    ? true
                    : e_cal_client_add_timezone_sync(c, ical::zonaLocal(), nullptr, fuera(e));
    if (bien && !lote.nuevas.empty()) {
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
      // Our copies are whole events: a recurring one changes with all its occurrences.
      bien = e_cal_client_modify_objects_sync(c, l, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                              nullptr, fuera(e));
      g_slist_free(l);
    }
    // A whole event goes with all its occurrences; one occurrence changed on its own goes alone.
    for (const bool enteras : {true, false}) {
      GSList* l = nullptr;
      for (const auto& [u, rid] : lote.quitadas)
        if (rid.empty() == enteras)
          l = g_slist_prepend(
              l, e_cal_component_id_new(u.c_str(), rid.empty() ? nullptr : rid.c_str()));
      if (bien && l)
        bien =
            e_cal_client_remove_objects_sync(c, l, enteras ? E_CAL_OBJ_MOD_ALL : E_CAL_OBJ_MOD_THIS,
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, fuera(e));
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
