#pragma once

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/glib/gobjeto.h"

// Helpers for tests that wait on the main loop, over a private session bus or otherwise.
namespace orvesta::prueba {

// Runs the main loop until `condicion` holds or a few seconds pass.
template <typename F>
bool hasta(F condicion, std::chrono::milliseconds plazo = std::chrono::seconds(10)) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    // A long transfer needs many turns in a row: sleep only when there was nothing to do.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
  }
  return true;
}

// Lets whatever is still in flight arrive.
inline void unRato(std::chrono::milliseconds plazo = std::chrono::milliseconds(300)) {
  hasta([] { return false; }, plazo);
}

// Where a portal puts the request of caller `remite` (a unique name, ":1.42") made with
// `token`: under the caller's name without its colon, its dots made underscores.
inline std::string rutaDePeticion(const char* remite, const std::string& token) {
  std::string quien = remite + 1;
  for (char& c : quien)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + quien + "/" + token;
}

inline Objeto<GDBusConnection> conecta(const char* direccion) {
  return toma(g_dbus_connection_new_for_address_sync(
      direccion,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
}

inline bool tomaNombre(GDBusConnection* bus, const char* nombre) {
  Variante r(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "RequestName",
                                         g_variant_new("(su)", nombre, 0u), G_VARIANT_TYPE("(u)"),
                                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  return r != nullptr;
}

inline bool tieneDueno(GDBusConnection* bus, const char* nombre) {
  Variante r(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "NameHasOwner",
                                         g_variant_new("(s)", nombre), G_VARIANT_TYPE("(b)"),
                                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  gboolean si = FALSE;
  if (r) g_variant_get(r.get(), "(b)", &si);
  return si;
}

// The names the bus would start on demand, its own "org.freedesktop.DBus" among them; empty
// when it does not answer.
inline std::vector<std::string> activables(GDBusConnection* bus) {
  Variante r(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                         nullptr, nullptr));
  std::vector<std::string> nombres;
  if (!r) return nombres;
  GVariantIter* it = nullptr;
  const char* nombre = nullptr;
  g_variant_get(r.get(), "(as)", &it);
  while (g_variant_iter_next(it, "&s", &nombre)) nombres.emplace_back(nombre);
  g_variant_iter_free(it);
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

}  // namespace orvesta::prueba
