#include "bridge/extension/acceso.h"

#include <glib.h>

namespace orvesta::tovel {

std::string carpetaCanonica(std::string_view ruta) {
  const std::string r(ruta);
  gchar* c = g_canonicalize_filename(r.c_str(), nullptr);
  std::string salida(c);
  g_free(c);
  while (salida.size() > 1 && salida.back() == '/') salida.pop_back();
  return salida;
}

bool puedeLeer(std::string_view uri, const std::string& web) {
  const std::string u(uri);
  const char* esquema = g_uri_peek_scheme(u.c_str());
  if (!esquema || !g_str_equal(esquema, "file")) return true;
  if (web.empty()) return true;
  GUri* partes = g_uri_parse(u.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!partes) return false;
  const char* host = g_uri_get_host(partes);
  const bool local = !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0;
  // Decoded, so that an escaped "/" or ".." cannot step out of the folder unseen; the bytes
  // of a file name need not be UTF-8.
  gchar* camino = g_uri_unescape_string(g_uri_get_path(partes), nullptr);
  g_uri_unref(partes);
  const std::string ruta = camino && *camino == '/' ? carpetaCanonica(camino) : std::string();
  g_free(camino);
  if (!local || ruta.empty()) return false;
  if (web == "/") return true;
  return ruta == web || (ruta.starts_with(web) && ruta[web.size()] == '/');
}

}  // namespace orvesta::tovel
