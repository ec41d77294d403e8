#include "app/pagina.h"

namespace orvesta {

void llamaPagina(WebKitWebView* web, const char* cuerpo, std::initializer_list<Argumento> args) {
  GVariantBuilder dic;
  g_variant_builder_init(&dic, G_VARIANT_TYPE_VARDICT);
  for (const auto& [nombre, valor] : args) {
    // A GVariant string must be valid UTF-8, as every text of ours is; anything else would
    // be dropped rather than handed over broken.
    if (!g_utf8_validate(valor.data(), static_cast<gssize>(valor.size()), nullptr)) continue;
    g_variant_builder_add(&dic, "{sv}", nombre,
                          g_variant_new_take_string(g_strndup(valor.data(), valor.size())));
  }
  webkit_web_view_call_async_javascript_function(web, cuerpo, -1, g_variant_builder_end(&dic),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace orvesta
