#pragma once

#include <libsoup/soup.h>

#include <map>
#include <memory>

namespace orvesta {

// Whether an HTTP/1 answer that libsoup read without an error came whole. libsoup 3.2 takes two
// cut bodies for whole ones: a body shorter than its Content-Length on a connection that is not
// kept alive (it then reads to the end of the connection), and a chunked body whose connection
// ended at a chunk's edge, before the last chunk. One per session: it knows its connections.
class CuerpoEntero {
 public:
  CuerpoEntero();

  // Before `mensaje` is sent: counts its bytes and notes the connection it opens.
  void sigue(SoupMessage* mensaje);
  // Once its body has been read: false when it was cut short.
  bool entero(SoupMessage* mensaje);

 private:
  struct Conexion;
  using Conexiones = std::map<guint64, std::unique_ptr<Conexion>>;
  static void suceso(SoupMessage* mensaje, GSocketClientEvent que, GIOStream* flujo, gpointer dato);
  // Shared with every message's handler: a message may report its connection after this is gone.
  std::shared_ptr<Conexiones> conexiones_;
};

}  // namespace orvesta
