#include "platform/desktop/escritorio_gio.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {

constexpr char kGestor[] = "org.freedesktop.FileManager1";
constexpr char kRutaGestor[] = "/org/freedesktop/FileManager1";

// With a display, the launched program gets the startup notice and the user's time, so the
// desktop lets its window come forward.
Objeto<GAppLaunchContext> contexto() {
  GdkDisplay* pantalla = gdk_display_get_default();
  if (!pantalla) return Objeto<GAppLaunchContext>(g_app_launch_context_new());
  return Objeto<GAppLaunchContext>(
      G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(pantalla)));
}

std::string uriDe(const std::filesystem::path& ruta) {
  Objeto<GFile> f(g_file_new_for_path(ruta.c_str()));
  Propio<> uri(g_file_get_uri(f.get()));
  return uri ? uri.get() : "";
}

}  // namespace

bool EscritorioGio::abre(const std::string& uri) {
  Error error;
  if (g_app_info_launch_default_for_uri(uri.c_str(), contexto().get(), fuera(error))) return true;
  g_debug("abre: %s", error->message);
  return false;
}

bool EscritorioGio::abreCarpeta(const std::filesystem::path& carpeta) {
  return abre(uriDe(carpeta));
}

void EscritorioGio::muestra(const std::filesystem::path& archivo,
                            std::function<void()> sinMostrar) {
  const std::filesystem::path carpeta = archivo.parent_path();
  Error error;
  Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, fuera(error)));
  if (!bus) {
    if (!abreCarpeta(carpeta) && sinMostrar) sinMostrar();
    return;
  }
  const std::string uri = uriDe(archivo);
  const char* uris[] = {uri.c_str(), nullptr};
  const auto c = llamada_.empieza(
      [this, carpeta, sinMostrar = std::move(sinMostrar)](GObject* fuente, GAsyncResult* r) {
        Error e;
        Variante hecho(g_dbus_connection_call_finish(G_DBUS_CONNECTION(fuente), r, fuera(e)));
        if (hecho) return;
        // No file manager on the bus, or one that could not: the folder at least.
        g_debug("muestra: %s", e->message);
        if (!abreCarpeta(carpeta) && sinMostrar) sinMostrar();
      });
  g_dbus_connection_call(bus.get(), kGestor, kRutaGestor, kGestor, "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         c.cancelable, c.listo, c.dato);
}

bool EscritorioGio::abrePara(const std::string& tipo) {
  Objeto<GAppInfo> app(g_app_info_get_default_for_type(tipo.c_str(), FALSE));
  if (!app) return false;
  Error error;
  if (g_app_info_launch(app.get(), nullptr, contexto().get(), fuera(error))) return true;
  g_debug("abrePara %s: %s", tipo.c_str(), error->message);
  return false;
}

}  // namespace orvesta
