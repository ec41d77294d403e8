#include "platform/desktop/inicio_portal.h"

#include <algorithm>
#include <utility>

#include "platform/desktop/portal.h"

namespace orvesta {
namespace {

constexpr const char* kPortal = portal::kNombre;
constexpr const char* kRuta = portal::kRuta;
constexpr char kClave[] = "inicio-sesion";

std::string porCodigo(guint32 codigo) {
  return codigo == 1 ? "se canceló la petición" : "el escritorio no atendió la petición";
}

}  // namespace

InicioPortal::InicioPortal(Objeto<GDBusConnection> bus, Objeto<GSettings> ajustes,
                           std::vector<std::string> orden)
    : bus_(std::move(bus)), ajustes_(std::move(ajustes)), orden_(std::move(orden)) {
  if (bus_)
    siguePortal_ = Seguimiento(
        g_bus_watch_name_on_connection(bus_.get(), kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                       &InicioPortal::sinPortal, this, nullptr));
}

InicioPortal::~InicioPortal() {
  llamada_.cancela();
  for (auto& p : peticiones_)
    if (p.respuesta) g_dbus_connection_signal_unsubscribe(bus_.get(), p.respuesta);
}

bool InicioPortal::activo() const {
  return ajustes_ ? g_settings_get_boolean(ajustes_.get(), kClave) : recuerdo_;
}

void InicioPortal::pon(bool si, AlAcabar alAcabar) {
  if (!bus_) return alAcabar("no hay bus de sesión");
  const unsigned id = ++tokens_;
  auto& p = peticiones_.emplace_back(Peticion{this, id, si, std::move(alAcabar), "", 0, false});
  const std::string token = "orvesta_inicio_" + std::to_string(id);
  escucha(p, portal::rutaDePeticion(bus_.get(), token));

  GVariantBuilder opciones;
  g_variant_builder_init(&opciones, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&opciones, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&opciones, "{sv}", "reason",
                        g_variant_new_string("Para abrir Orvesta al iniciar la sesión"));
  g_variant_builder_add(&opciones, "{sv}", "autostart", g_variant_new_boolean(si));
  std::vector<const char*> argv;
  for (const auto& a : orden_) argv.push_back(a.c_str());
  g_variant_builder_add(&opciones, "{sv}", "commandline",
                        g_variant_new_strv(argv.data(), static_cast<gssize>(argv.size())));
  g_variant_builder_add(&opciones, "{sv}", "dbus-activatable", g_variant_new_boolean(FALSE));

  const auto c = llamada_.empieza([this, id](GObject* fuente, GAsyncResult* resultado) {
    Error error;
    Variante r(g_dbus_connection_call_finish(G_DBUS_CONNECTION(fuente), resultado, fuera(error)));
    // The answer may have come first and finished it.
    auto p = std::find_if(peticiones_.begin(), peticiones_.end(),
                          [id](const Peticion& q) { return q.id == id; });
    if (p == peticiones_.end()) return;
    if (!r) {
      // No portal, or one without this interface.
      g_dbus_error_strip_remote_error(error.get());
      return acaba(*p, error->message);
    }
    // Older portals pick a path of their own.
    const char* ruta = nullptr;
    g_variant_get(r.get(), "(&o)", &ruta);
    p->aceptada = true;
    if (p->ruta != ruta) escucha(*p, ruta);
  });
  g_dbus_connection_call(bus_.get(), kPortal, kRuta, "org.freedesktop.portal.Background",
                         "RequestBackground", g_variant_new("(sa{sv})", "", &opciones),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, c.cancelable, c.listo,
                         c.dato);
}

void InicioPortal::escucha(Peticion& p, std::string ruta) {
  if (p.respuesta) g_dbus_connection_signal_unsubscribe(bus_.get(), p.respuesta);
  p.ruta = std::move(ruta);
  p.respuesta = g_dbus_connection_signal_subscribe(
      bus_.get(), kPortal, "org.freedesktop.portal.Request", "Response", p.ruta.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &InicioPortal::responde, &p, nullptr);
}

void InicioPortal::responde(GDBusConnection*, const char*, const char*, const char*, const char*,
                            GVariant* parametros, gpointer dato) {
  auto& p = *static_cast<Peticion*>(dato);
  if (!p.respuesta || !g_variant_is_of_type(parametros, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 codigo = 0;
  GVariant* resultados = nullptr;
  g_variant_get(parametros, "(u@a{sv})", &codigo, &resultados);
  Variante propios(resultados);
  if (codigo != 0) return p.dueno->acaba(p, porCodigo(codigo));
  gboolean concedido = FALSE;
  g_variant_lookup(resultados, "autostart", "b", &concedido);
  // Switching it off always comes back false; switching it on may be refused by the user.
  if (p.si && !concedido)
    return p.dueno->acaba(p, "el escritorio no dejó que Orvesta se abra al iniciar la sesión");
  InicioPortal& yo = *p.dueno;
  if (yo.ajustes_)
    g_settings_set_boolean(yo.ajustes_.get(), kClave, p.si);
  else
    yo.recuerdo_ = p.si;
  yo.acaba(p, std::nullopt);
}

void InicioPortal::sinPortal(GDBusConnection*, const char*, gpointer dato) {
  auto* yo = static_cast<InicioPortal*>(dato);
  std::vector<unsigned> abiertas;
  // One not taken yet gets the call's own failure.
  for (const auto& p : yo->peticiones_)
    if (p.aceptada) abiertas.push_back(p.id);
  for (unsigned id : abiertas) {
    auto p = std::find_if(yo->peticiones_.begin(), yo->peticiones_.end(),
                          [id](const Peticion& q) { return q.id == id; });
    if (p != yo->peticiones_.end()) yo->acaba(*p, porCodigo(2));
  }
}

void InicioPortal::acaba(Peticion& p, std::optional<std::string> fallo) {
  // Done once: the call's failure and the answer cannot both finish it.
  if (p.respuesta) g_dbus_connection_signal_unsubscribe(bus_.get(), std::exchange(p.respuesta, 0));
  AlAcabar alAcabar = std::move(p.alAcabar);
  peticiones_.remove_if([&p](const Peticion& q) { return &q == &p; });
  if (alAcabar) alAcabar(std::move(fallo));
}

}  // namespace orvesta
