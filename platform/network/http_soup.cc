#include "platform/network/http_soup.h"

#include <libsoup/soup.h>

#include <memory>

#include "platform/glib/gobjeto.h"
#include "platform/network/http_entero.h"

namespace orvesta {

void HttpSoup::pide(const std::string& url, std::chrono::seconds plazo, Fin fin) {
  // Nothing for an address that is not http or https with a host.
  Objeto<SoupMessage> mensaje(soup_message_new("GET", url.c_str()));
  if (!mensaje) {
    fin(std::nullopt);
    return;
  }
  soup_message_add_flags(mensaje.get(), SOUP_MESSAGE_NO_REDIRECT);
  const auto segundos = static_cast<guint>(plazo.count());
  std::shared_ptr<SoupSession> sesion(
      soup_session_new_with_options("timeout", segundos, "idle-timeout", segundos, nullptr),
      g_object_unref);
  auto entero = std::make_shared<CuerpoEntero>();
  entero->sigue(mensaje.get());
  std::shared_ptr<SoupMessage> m(SOUP_MESSAGE(g_object_ref(mensaje.get())), g_object_unref);
  const auto c = llamada_.empieza([sesion, entero, m, fin](GObject*, GAsyncResult* r) {
    Error e;
    Bytes cuerpo(soup_session_send_and_read_finish(sesion.get(), r, fuera(e)));
    if (!cuerpo) {
      g_debug("http: %s", e->message);
      fin(std::nullopt);
      return;
    }
    // A body cut short is no answer: a manifest cut after a whole value would still parse.
    if (!entero->entero(m.get())) {
      g_debug("http: respuesta cortada");
      fin(std::nullopt);
      return;
    }
    gsize largo = 0;
    const auto* datos = static_cast<const char*>(g_bytes_get_data(cuerpo.get(), &largo));
    fin(std::string(datos ? datos : "", largo));
  });
  soup_session_send_and_read_async(sesion.get(), mensaje.get(), G_PRIORITY_DEFAULT, c.cancelable,
                                   c.listo, c.dato);
}

}  // namespace orvesta
