#include "menubar/avisos.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "menubar/recordatorio.h"

namespace orvesta {

namespace {

constexpr const char* kServidor = "org.freedesktop.Notifications";
constexpr const char* kRuta = "/org/freedesktop/Notifications";
constexpr const char* kEntrada = "com.kavrel.Orvesta";

struct Respuesta {
  Avisos* yo;
  std::uint64_t vuelta;
  std::vector<Aviso> lista;
};

}  // namespace

Avisos::Avisos(AccionesAvisos acciones) : acciones_(std::move(acciones)) {
  cancela_.reset(g_cancellable_new());
  reloj_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (reloj_ >= 0) {
    fuenteReloj_ = Fuente(g_unix_fd_add(
        reloj_, G_IO_IN,
        +[](int fd, GIOCondition, gpointer yo) -> gboolean {
          std::uint64_t veces = 0;
          // ECANCELED: the clock was set. Either way look at what is due and arm again.
          if (::read(fd, &veces, sizeof veces) < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
          static_cast<Avisos*>(yo)->vence();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  GError* e = nullptr;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e));
  if (!bus_) {
    g_error_free(e);
    return;
  }
  // Clicks come as signals; only the server that owns the name may report them.
  vigia_ = g_bus_watch_name_on_connection(
      bus_.get(), kServidor, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char* dueno, gpointer yo) {
        static_cast<Avisos*>(yo)->dueno_ = dueno;
      },
      +[](GDBusConnection*, const char*, gpointer yo) {
        auto* a = static_cast<Avisos*>(yo);
        a->dueno_.clear();
        a->entregados_.clear();
      },
      this, nullptr);
  auto senal = +[](GDBusConnection*, const char* emisor, const char*, const char*,
                   const char* nombre, GVariant* parametros,
                   gpointer yo) { static_cast<Avisos*>(yo)->alSenal(emisor, nombre, parametros); };
  accion_ =
      g_dbus_connection_signal_subscribe(bus_.get(), kServidor, kServidor, "ActionInvoked", kRuta,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, senal, this, nullptr);
  cierre_ = g_dbus_connection_signal_subscribe(bus_.get(), kServidor, kServidor,
                                               "NotificationClosed", kRuta, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, senal, this, nullptr);
}

Avisos::~Avisos() {
  g_cancellable_cancel(cancela_.get());
  if (bus_) {
    g_dbus_connection_signal_unsubscribe(bus_.get(), accion_);
    g_dbus_connection_signal_unsubscribe(bus_.get(), cierre_);
    g_bus_unwatch_name(vigia_);
  }
  fuenteReloj_.quita();
  if (reloj_ >= 0) ::close(reloj_);
}

void Avisos::avisos() {
  std::optional<Resumen> r = acciones_.resumen ? acciones_.resumen() : std::nullopt;
  std::vector<Aviso> lista = r ? std::move(r->avisos) : std::vector<Aviso>{};
  // Only the newest run may set the pending set: an answer to an older question arriving
  // after a newer run would bring back reminders the data no longer has.
  const std::uint64_t vuelta = ++vuelta_;
  if (lista.empty() || !bus_) {
    reemplaza({}, marcas_);
    return;
  }
  // The answer stands for the permission; the list goes with the question, as it was now.
  auto* datos = new Respuesta{this, vuelta, std::move(lista)};
  g_dbus_connection_call(
      bus_.get(), kServidor, kRuta, kServidor, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancela_.get(),
      +[](GObject* fuente, GAsyncResult* res, gpointer d) {
        std::unique_ptr<Respuesta> datos(static_cast<Respuesta*>(d));
        GError* e = nullptr;
        Variante r(g_dbus_connection_call_finish(G_DBUS_CONNECTION(fuente), res, &e));
        if (!r) {
          const bool cancelada = g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          g_error_free(e);
          if (!cancelada && datos->vuelta == datos->yo->vuelta_)
            datos->yo->reemplaza({}, datos->yo->marcas_);
          return;
        }
        if (datos->vuelta != datos->yo->vuelta_) return;
        bool marcas = false;
        GVariantIter* it = nullptr;
        const char* c = nullptr;
        g_variant_get(r.get(), "(as)", &it);
        while (g_variant_iter_next(it, "&s", &c))
          if (std::string_view(c) == "body-markup") marcas = true;
        g_variant_iter_free(it);
        datos->yo->reemplaza(std::move(datos->lista), marcas);
      },
      datos);
}

void Avisos::reemplaza(std::vector<Aviso> lista, bool conMarcas) {
  marcas_ = conMarcas;
  pendientes_ = porEntregar(lista, std::chrono::system_clock::now());
  std::stable_sort(pendientes_.begin(), pendientes_.end(),
                   [](const Aviso& a, const Aviso& b) { return minuto(a.ms) < minuto(b.ms); });
  arma();
}

std::vector<std::string> Avisos::pendientes() const {
  std::vector<std::string> ids;
  for (const Aviso& a : pendientes_) ids.push_back(a.id);
  return ids;
}

void Avisos::arma() {
  if (reloj_ < 0) return;
  itimerspec cuando{};
  // Zero disarms; the reminders kept are all in the future.
  if (!pendientes_.empty()) cuando.it_value.tv_sec = minuto(pendientes_.front().ms);
  ::timerfd_settime(reloj_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &cuando, nullptr);
}

void Avisos::vence() {
  const std::time_t ahora = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::vector<Aviso> quedan;
  for (const Aviso& a : pendientes_) {
    const std::time_t m = minuto(a.ms);
    if (m > ahora)
      quedan.push_back(a);
    else if (ahora < m + 60)
      entrega(a);
    // A minute that ended while the machine slept or the clock jumped is not delivered late.
  }
  pendientes_ = std::move(quedan);
  arma();
}

void Avisos::entrega(const Aviso& a) {
  if (!bus_) return;
  std::string cuerpo = a.cuerpo;
  if (marcas_) {
    char* escapado = g_markup_escape_text(a.cuerpo.c_str(), -1);
    cuerpo = escapado;
    g_free(escapado);
  }
  GVariantBuilder acciones;
  g_variant_builder_init(&acciones, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&acciones, "s", "default");
  g_variant_builder_add(&acciones, "s", "Abrir");
  GVariantBuilder pistas;
  g_variant_builder_init(&pistas, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&pistas, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
  g_variant_builder_add(&pistas, "{sv}", "desktop-entry", g_variant_new_string(kEntrada));
  auto* destino = new std::pair<Avisos*, std::string>(this, a.ir);
  g_dbus_connection_call(
      bus_.get(), kServidor, kRuta, kServidor, "Notify",
      g_variant_new("(susssasa{sv}i)", "Orvesta", 0u, kEntrada, a.t.c_str(), cuerpo.c_str(),
                    &acciones, &pistas, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancela_.get(),
      +[](GObject* fuente, GAsyncResult* res, gpointer d) {
        std::unique_ptr<std::pair<Avisos*, std::string>> destino(
            static_cast<std::pair<Avisos*, std::string>*>(d));
        GError* e = nullptr;
        Variante r(g_dbus_connection_call_finish(G_DBUS_CONNECTION(fuente), res, &e));
        if (!r) {
          g_error_free(e);  // cancelled, or the server is gone: the reminder is lost
          return;
        }
        guint32 id = 0;
        g_variant_get(r.get(), "(u)", &id);
        destino->first->entregados_[id] = std::move(destino->second);
      },
      destino);
}

void Avisos::alSenal(const char* emisor, const char* senal, GVariant* parametros) {
  if (dueno_.empty() || dueno_ != emisor) return;
  const std::string_view nombre(senal);
  if (nombre == "NotificationClosed" && g_variant_is_of_type(parametros, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0, razon = 0;
    g_variant_get(parametros, "(uu)", &id, &razon);
    entregados_.erase(id);
    return;
  }
  if (nombre != "ActionInvoked" || !g_variant_is_of_type(parametros, G_VARIANT_TYPE("(us)")))
    return;
  guint32 id = 0;
  const char* clave = nullptr;
  g_variant_get(parametros, "(u&s)", &id, &clave);
  const auto it = entregados_.find(id);
  if (it == entregados_.end() || std::string_view(clave) != "default") return;
  const std::string destino = it->second;
  if (acciones_.ir) acciones_.ir(destino);
}

}  // namespace orvesta
