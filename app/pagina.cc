#include "app/pagina.h"

namespace orvesta {

GVariant* argumentosPagina(std::initializer_list<Argumento> args) {
  GVariantBuilder dic;
  g_variant_builder_init(&dic, G_VARIANT_TYPE_VARDICT);
  for (const auto& [nombre, valor] : args) {
    // A GVariant string must be valid UTF-8: odd bytes become U+FFFD, so the argument still
    // arrives, a little off, instead of being lost.
    const auto largo = static_cast<gssize>(valor.size());
    gchar* texto = g_utf8_validate(valor.data(), largo, nullptr)
                       ? g_strndup(valor.data(), valor.size())
                       : g_utf8_make_valid(valor.data(), largo);
    g_variant_builder_add(&dic, "{sv}", nombre, g_variant_new_take_string(texto));
  }
  return g_variant_builder_end(&dic);
}

void llamaPagina(WebKitWebView* web, const char* cuerpo, std::initializer_list<Argumento> args) {
  webkit_web_view_call_async_javascript_function(web, cuerpo, -1, argumentosPagina(args), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

}  // namespace orvesta
