#include "app/pagina.h"

#include <glib.h>

#include "platform/formats/json.h"
#include "platform/glib/gobjeto.h"

namespace orvesta {

std::string guionPagina(const char* cuerpo, std::initializer_list<Argumento> args) {
  std::string guion = "(() => {";
  for (const auto& [nombre, valor] : args) {
    // Odd bytes become U+FFFD, so the argument still arrives, a little off, instead of being
    // lost; the JSON encoder then writes it as a string literal that nothing in it can end.
    const auto largo = static_cast<gssize>(valor.size());
    const bool valido = g_utf8_validate(valor.data(), largo, nullptr);
    Propio<char> arreglado(valido ? nullptr : g_utf8_make_valid(valor.data(), largo));
    const Json texto = valido ? std::string(valor) : std::string(arreglado.get());
    guion += std::string("const ") + nombre + " = " + texto.dump() + ";";
  }
  guion += cuerpo;
  guion += "})()";
  return guion;
}

void llamaPagina(WebKitWebView* web, const char* cuerpo, std::initializer_list<Argumento> args) {
  // A script of its own for each call: handing the texts as the arguments of an asynchronous
  // function call kept a few kilobytes of every call alive in this process.
  const std::string guion = guionPagina(cuerpo, args);
  webkit_web_view_evaluate_javascript(web, guion.data(), static_cast<gssize>(guion.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace orvesta
