#include "tests/ai/proveedor.h"

#include <glib.h>

namespace orvesta::prueba {

Proveedor::Proveedor(GTlsCertificate* tls)
    : servidor_(toma(soup_server_new("tls-certificate", tls, nullptr))) {
  soup_server_add_handler(servidor_.get(), nullptr, &Proveedor::atiende, this, nullptr);
  const auto como =
      tls ? SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS)
          : SOUP_SERVER_LISTEN_IPV4_ONLY;
  soup_server_listen_local(servidor_.get(), 0, como, nullptr);
  GSList* uris = soup_server_get_uris(servidor_.get());
  if (uris) {
    auto* uri = static_cast<GUri*>(uris->data);
    origen_ =
        std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

Proveedor::~Proveedor() {
  soup_server_disconnect(servidor_.get());
  calladas_.clear();
}

void Proveedor::atiende(SoupServer*, SoupServerMessage* m, const char* ruta, GHashTable*,
                        gpointer yo) {
  auto* p = static_cast<Proveedor*>(yo);
  Recibida r;
  r.metodo = soup_server_message_get_method(m);
  r.ruta = ruta;
  if (const char* q = g_uri_get_query(soup_server_message_get_uri(m)))
    r.ruta += "?" + std::string(q);
  SoupMessageBody* cuerpo = soup_server_message_get_request_body(m);
  Bytes bytes(soup_message_body_flatten(cuerpo));
  gsize largo = 0;
  const auto* datos = static_cast<const char*>(g_bytes_get_data(bytes.get(), &largo));
  if (largo) r.cuerpo.assign(datos, largo);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup_server_message_get_request_headers(m));
  const char *nombre, *valor;
  while (soup_message_headers_iter_next(&it, &nombre, &valor)) {
    Propio<> bajo(g_ascii_strdown(nombre, -1));
    r.cabeceras[bajo.get()] = valor;
  }
  r.cuando = std::chrono::steady_clock::now();
  p->recibidas.push_back(std::move(r));

  Guion g;
  if (!p->guion.empty()) {
    g = std::move(p->guion.front());
    p->guion.pop_front();
  }
  if (g.calla) {
    soup_server_message_pause(m);
    p->calladas_.push_back(comparte(m));
    return;
  }
  SoupMessageHeaders* fuera = soup_server_message_get_response_headers(m);
  for (const auto& [n, v] : g.cabeceras) soup_message_headers_replace(fuera, n.c_str(), v.c_str());
  soup_server_message_set_status(m, static_cast<guint>(g.estado), nullptr);
  soup_server_message_set_response(m, "application/json", SOUP_MEMORY_COPY, g.cuerpo.data(),
                                   g.cuerpo.size());
}

}  // namespace orvesta::prueba
