#include "platform/network/http_entero.h"

#include <sys/socket.h>

namespace orvesta {

// A connection's socket, without keeping it open: libsoup closes and drops it when it likes.
struct CuerpoEntero::Conexion {
  explicit Conexion(GSocket* socket) { g_weak_ref_init(&ref, socket); }
  ~Conexion() { g_weak_ref_clear(&ref); }
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;
  GWeakRef ref;
};

namespace {

// Whether the other end has closed the connection with nothing left unread on it.
bool cerrada(GSocket* socket) {
  if (g_socket_is_closed(socket)) return false;  // closed by libsoup itself, not the peer
  char c;
  return ::recv(g_socket_get_fd(socket), &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

CuerpoEntero::CuerpoEntero() : conexiones_(std::make_shared<Conexiones>()) {}

void CuerpoEntero::sigue(SoupMessage* mensaje) {
  soup_message_add_flags(mensaje, SOUP_MESSAGE_COLLECT_METRICS);
  g_signal_connect_data(
      mensaje, "network-event", G_CALLBACK(&CuerpoEntero::suceso),
      new std::shared_ptr<Conexiones>(conexiones_),
      [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Conexiones>*>(p); },
      GConnectFlags(0));
}

void CuerpoEntero::suceso(SoupMessage* mensaje, GSocketClientEvent que, GIOStream* flujo,
                          gpointer dato) {
  if (que != G_SOCKET_CLIENT_CONNECTED || !G_IS_SOCKET_CONNECTION(flujo)) return;
  auto& conexiones = **static_cast<std::shared_ptr<Conexiones>*>(dato);
  GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(flujo));
  conexiones[soup_message_get_connection_id(mensaje)] = std::make_unique<Conexion>(socket);
}

bool CuerpoEntero::entero(SoupMessage* mensaje) {
  // Connections that are gone are forgotten.
  for (auto it = conexiones_->begin(); it != conexiones_->end();) {
    GSocket* s = static_cast<GSocket*>(g_weak_ref_get(&it->second->ref));
    const bool viva = s && !g_socket_is_closed(s);
    if (s) g_object_unref(s);
    it = viva ? std::next(it) : conexiones_->erase(it);
  }

  // HTTP/2 frames its bodies itself, and libsoup checks that framing; so do bodiless answers.
  const guint estado = soup_message_get_status(mensaje);
  if (soup_message_get_http_version(mensaje) == SOUP_HTTP_2_0 ||
      SOUP_STATUS_IS_INFORMATIONAL(estado) || estado == SOUP_STATUS_NO_CONTENT ||
      estado == SOUP_STATUS_NOT_MODIFIED || soup_message_get_method(mensaje) == SOUP_METHOD_HEAD)
    return true;

  SoupMessageHeaders* cabeceras = soup_message_get_response_headers(mensaje);
  switch (soup_message_headers_get_encoding(cabeceras)) {
    case SOUP_ENCODING_CONTENT_LENGTH: {
      // The bytes that came on the wire, before any content decoding, as the length counts them.
      SoupMessageMetrics* metricas = soup_message_get_metrics(mensaje);
      const goffset largo = soup_message_headers_get_content_length(cabeceras);
      return metricas &&
             soup_message_metrics_get_response_body_bytes_received(metricas) >= guint64(largo);
    }
    case SOUP_ENCODING_CHUNKED: {
      // libsoup shows nothing of the last chunk. A connection kept alive that the server has
      // closed by the time the body ended was cut: a server that closes after a whole answer
      // says so first ("Connection: close"), and such an answer is not kept alive.
      if (!soup_message_is_keepalive(mensaje)) return true;
      auto it = conexiones_->find(soup_message_get_connection_id(mensaje));
      if (it == conexiones_->end()) return true;
      GSocket* s = static_cast<GSocket*>(g_weak_ref_get(&it->second->ref));
      if (!s) return true;
      const bool cortada = cerrada(s);
      g_object_unref(s);
      return !cortada;
    }
    default:
      // Read to the end of the connection: nothing tells a cut from the end.
      return true;
  }
}

}  // namespace orvesta
