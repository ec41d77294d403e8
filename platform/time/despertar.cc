#include "platform/time/despertar.h"

#include <utility>

namespace orvesta {

namespace {
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kRuta = "/org/freedesktop/login1";
constexpr const char* kInterfaz = "org.freedesktop.login1.Manager";
}  // namespace

Despertar::Despertar() {
  // Asked for without waiting: a system bus that is slow to answer holds nobody up.
  const auto c = llamada_.empieza([this](GObject*, GAsyncResult* res) {
    Objeto<GDBusConnection> bus(g_bus_get_finish(res, nullptr));
    if (bus) conecta(std::move(bus));
  });
  g_bus_get(G_BUS_TYPE_SYSTEM, c.cancelable, c.listo, c.dato);
}

Despertar::~Despertar() {
  llamada_.cancela();
  if (!bus_) return;
  if (suscrita_) g_dbus_connection_signal_unsubscribe(bus_.get(), suscrita_);
  sigueLogind_.quita();
}

void Despertar::conecta(Objeto<GDBusConnection> bus) {
  bus_ = std::move(bus);
  // The bus routes the signal by its sender, but a client may send one straight to us: only
  // the name's owner is believed.
  sigueLogind_ = Seguimiento(g_bus_watch_name_on_connection(
      bus_.get(), kLogind, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char* dueno, gpointer yo) {
        static_cast<Despertar*>(yo)->dueno_ = dueno;
      },
      +[](GDBusConnection*, const char*, gpointer yo) {
        static_cast<Despertar*>(yo)->dueno_.clear();
      },
      this, nullptr));
  suscrita_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kLogind, kInterfaz, "PrepareForSleep", kRuta, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char* emisor, const char*, const char*, const char*,
          GVariant* parametros, gpointer dato) {
        auto* yo = static_cast<Despertar*>(dato);
        if (yo->dueno_.empty() || yo->dueno_ != emisor) return;
        if (!g_variant_is_of_type(parametros, G_VARIANT_TYPE("(b)"))) return;
        gboolean antes = TRUE;
        g_variant_get(parametros, "(b)", &antes);
        // True goes out just before the machine sleeps; false once it is awake again.
        if (!antes && yo->alCambiar_) yo->alCambiar_();
      },
      this, nullptr);
}

}  // namespace orvesta
