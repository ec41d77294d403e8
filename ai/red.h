#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"
#include "platform/network/http_entero.h"

namespace orvesta {

// One request to a provider.
struct Peticion {
  const char* metodo = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::shared_ptr<const std::string> cuerpo;  // none: no body
  // The whole request, from sending to the last byte; the session's default unless set.
  std::chrono::milliseconds plazo{std::chrono::seconds(180)};
};

// What came back: an HTTP answer, or nothing (no connection, TLS refused, time-out, a body cut
// short).
struct Contestacion {
  bool http = false;
  int estado = 0;
  std::string cuerpo;
  std::optional<std::string> reintentaTras;  // the "retry-after" header
};

// The providers' HTTP session, on the main loop: no cookies, no cache, nothing on disk,
// certificates checked against the system's, and redirects never followed, so a key never
// reaches a second address (the redirect itself is the answer).
class Red {
 public:
  using Fin = std::function<void(Contestacion)>;
  Red();
  ~Red();
  Red(const Red&) = delete;
  Red& operator=(const Red&) = delete;

  // `fin` runs once on the main loop, unless the session goes first.
  void envia(const Peticion& peticion, Fin fin);

 private:
  struct Vuelo;
  Objeto<SoupSession> sesion_;
  CuerpoEntero entero_;
  std::map<int, std::unique_ptr<Vuelo>> enVuelo_;
  int siguiente_ = 0;
  Llamada llamada_;
};

}  // namespace orvesta
