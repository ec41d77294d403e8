#pragma once

#include <gio/gio.h>

#include <string>

namespace orvesta::portal {

inline constexpr char kNombre[] = "org.freedesktop.portal.Desktop";
inline constexpr char kRuta[] = "/org/freedesktop/portal/desktop";

// Where the desktop's portal puts the request object for `token` of this connection: known
// before the call, so its answer can be listened for before it can arrive.
inline std::string rutaDePeticion(GDBusConnection* bus, const std::string& token) {
  std::string remitente = g_dbus_connection_get_unique_name(bus);
  remitente.erase(0, 1);  // the leading ':'
  for (char& c : remitente)
    if (c == '.') c = '_';
  return std::string(kRuta) + "/request/" + remitente + "/" + token;
}

}  // namespace orvesta::portal
