#include "ai/red.h"

namespace orvesta {
// A request in flight: its own cancellable, so its deadline cuts it alone.
struct Red::Vuelo {
  Objeto<GCancellable> corta = toma(g_cancellable_new());
  Fuente plazo;
  Objeto<SoupMessage> mensaje;
};

Red::Red()
    // No I/O time-out of the session's own: it would cut the local server's 600 seconds short.
    // Each request carries its deadline instead.
    : sesion_(toma(soup_session_new_with_options("timeout", 0u, nullptr))) {}

Red::~Red() {
  for (auto& [id, vuelo] : enVuelo_) g_cancellable_cancel(vuelo->corta.get());
}

void Red::envia(const Peticion& peticion, Fin fin) {
  Objeto<SoupMessage> mensaje(soup_message_new(peticion.metodo, peticion.url.c_str()));
  if (!mensaje) {
    fin(Contestacion{});
    return;
  }
  soup_message_set_flags(mensaje.get(), SOUP_MESSAGE_NO_REDIRECT);
  entero_.sigue(mensaje.get());
  SoupMessageHeaders* cabeceras = soup_message_get_request_headers(mensaje.get());
  for (const auto& [nombre, valor] : peticion.cabeceras)
    soup_message_headers_replace(cabeceras, nombre.c_str(), valor.c_str());
  if (peticion.cuerpo) {
    // The body is shared, not copied: a retry sends the same bytes.
    auto* dueno = new std::shared_ptr<const std::string>(peticion.cuerpo);
    Bytes bytes(g_bytes_new_with_free_func(
        (*dueno)->data(), (*dueno)->size(),
        [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); }, dueno));
    // Setting the body replaces the header the type is read from: keep a copy.
    const char* dicho = soup_message_headers_get_one(cabeceras, "Content-Type");
    const std::string tipo = dicho ? dicho : "";
    soup_message_set_request_body_from_bytes(mensaje.get(), dicho ? tipo.c_str() : nullptr,
                                             bytes.get());
  }

  const int id = siguiente_++;
  auto& vuelo = enVuelo_[id];
  vuelo = std::make_unique<Vuelo>();
  vuelo->mensaje = comparte(mensaje.get());
  const auto ms = static_cast<guint>(std::max<std::int64_t>(peticion.plazo.count(), 1));
  vuelo->plazo = Fuente(g_timeout_add(
      ms,
      [](gpointer p) -> gboolean {
        auto* v = static_cast<Vuelo*>(p);
        v->plazo.olvida();
        g_cancellable_cancel(v->corta.get());
        return G_SOURCE_REMOVE;
      },
      vuelo.get()));

  auto c = llamada_.empieza([this, id, fin = std::move(fin)](GObject* fuente, GAsyncResult* r) {
    auto nodo = enVuelo_.extract(id);
    Error error;
    Bytes cuerpo(soup_session_send_and_read_finish(SOUP_SESSION(fuente), r, fuera(error)));
    Contestacion c;
    SoupMessage* m = nodo ? nodo.mapped()->mensaje.get() : nullptr;
    // A body cut short is no answer, however it began.
    if (cuerpo && m && entero_.entero(m)) {
      c.http = true;
      c.estado = static_cast<int>(soup_message_get_status(m));
      gsize largo = 0;
      const auto* datos = static_cast<const char*>(g_bytes_get_data(cuerpo.get(), &largo));
      if (largo) c.cuerpo.assign(datos, largo);
      if (const char* tras =
              soup_message_headers_get_one(soup_message_get_response_headers(m), "Retry-After"))
        c.reintentaTras = tras;
    }
    nodo = {};  // the deadline goes with the request
    fin(std::move(c));
  });
  soup_session_send_and_read_async(sesion_.get(), mensaje.get(), G_PRIORITY_DEFAULT,
                                   vuelo->corta.get(), c.listo, c.dato);
}

}  // namespace orvesta
