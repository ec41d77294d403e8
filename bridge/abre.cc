#include "bridge/abre.h"

#include <glib.h>

#include <memory>
#include <string>

#include "bridge/campos.h"

namespace orvesta {

bool seAbre(std::string_view url) {
  const size_t dos = url.find(':');
  if (dos == std::string_view::npos) return false;
  const std::string_view esquema = url.substr(0, dos);
  // GLib lowers the scheme it parses: it is looked at here, in the text as written.
  if (esquema != "https" && esquema != "http" && esquema != "mailto") return false;
  // No address holds a space or a control character: such a text does not parse.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const std::string texto(url);
  std::unique_ptr<GUri, void (*)(GUri*)> uri(g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr),
                                             g_uri_unref);
  return uri != nullptr;
}

void ponAbre(Despacho& despacho, Escritorio& escritorio, Avisa avisa) {
  despacho.pon("abre", [&escritorio, avisa = std::move(avisa)](const Json& cuerpo, Respuesta r) {
    const std::string url = campos::texto(cuerpo, "url");
    std::move(r).nada();
    if (seAbre(url) && !escritorio.abre(url) && avisa)
      avisa("El escritorio no tiene ningún programa para abrir esa dirección.");
  });
}

}  // namespace orvesta
