#include "app/enlace.h"

#include <glib.h>

#include <memory>

namespace orvesta {
namespace {

struct LiberaUri {
  void operator()(GUri* u) const { g_uri_unref(u); }
};

// Percent-decoding; a malformed escape leaves the text as it came. Escaped bytes that are not
// UTF-8 become U+FFFD: the page takes only UTF-8 text, and a name is better a little off
// than lost.
std::string decodifica(std::string_view s) {
  std::string crudo(s);
  char* d = g_uri_unescape_string(crudo.c_str(), nullptr);
  if (!d) return crudo;
  char* valido = g_utf8_make_valid(d, -1);
  std::string salida(valido);
  g_free(valido);
  g_free(d);
  return salida;
}

std::string primerTexto(const char* consulta) {
  if (!consulta) return "";
  std::string_view q(consulta);
  while (!q.empty()) {
    const size_t fin = q.find('&');
    std::string_view item = q.substr(0, fin);
    const size_t igual = item.find('=');
    if (decodifica(item.substr(0, igual)) == "texto")
      return igual == std::string_view::npos ? "" : decodifica(item.substr(igual + 1));
    if (fin == std::string_view::npos) break;
    q.remove_prefix(fin + 1);
  }
  return "";
}

std::string ultimoComponente(const char* ruta) {
  std::string_view r(ruta ? ruta : "");
  while (!r.empty() && r.back() == '/') r.remove_suffix(1);
  const size_t barra = r.rfind('/');
  return decodifica(barra == std::string_view::npos ? r : r.substr(barra + 1));
}

}  // namespace

std::optional<Enlace> leeEnlace(std::string_view url) {
  const std::string texto(url);
  // Encoded: the host is compared in its percent-encoded form; not DNS: kept as written.
  std::unique_ptr<GUri, LiberaUri> uri(
      g_uri_parse(texto.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr));
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  if (!host || !*host) return std::nullopt;
  const std::string_view h(host);
  if (h == "apunta") return Enlace{Enlace::Tipo::apunta, primerTexto(g_uri_get_query(uri.get()))};
  if (h == "proyecto")
    return Enlace{Enlace::Tipo::ir, "proyecto:" + ultimoComponente(g_uri_get_path(uri.get()))};
  return Enlace{Enlace::Tipo::ir, std::string(h)};
}

}  // namespace orvesta
