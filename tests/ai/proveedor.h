#pragma once

#include <libsoup/soup.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/json.h"
#include "platform/glib/gobjeto.h"
#include "tests/comun/bus.h"

// A provider played on 127.0.0.1: answers from a script and records every request it gets.
namespace orvesta::prueba {

using Cabeceras = std::vector<std::pair<std::string, std::string>>;

struct Guion {
  Guion(int e = 200, std::string c = "{}", Cabeceras h = {}, bool sinContestar = false)
      : estado(e), cuerpo(std::move(c)), cabeceras(std::move(h)), calla(sinContestar) {}
  int estado = 200;
  std::string cuerpo = "{}";
  std::vector<std::pair<std::string, std::string>> cabeceras;
  bool calla = false;  // accepts the request and never answers
};

struct Recibida {
  std::string metodo;
  std::string ruta;  // path and query
  std::string cuerpo;
  std::map<std::string, std::string> cabeceras;  // names in lower case
  std::chrono::steady_clock::time_point cuando;
  bool tiene(const std::string& nombre) const { return cabeceras.count(nombre) > 0; }
};

class Proveedor {
 public:
  // Over HTTPS when given a certificate.
  explicit Proveedor(GTlsCertificate* tls = nullptr);
  ~Proveedor();
  Proveedor(const Proveedor&) = delete;
  Proveedor& operator=(const Proveedor&) = delete;

  const std::string& origen() const { return origen_; }

  std::deque<Guion> guion;  // answered in order; when empty, 200 with "{}"
  std::vector<Recibida> recibidas;

 private:
  static void atiende(SoupServer*, SoupServerMessage* m, const char* ruta, GHashTable*,
                      gpointer yo);
  Objeto<SoupServer> servidor_;
  std::vector<Objeto<SoupServerMessage>> calladas_;
  std::string origen_;
};

// Runs `llama` and waits for its reply, checking that there is exactly one.
template <class Responde>
Json respuestaUnica(const std::function<void(Responde)>& llama) {
  auto veces = std::make_shared<int>(0);
  auto valor = std::make_shared<Json>();
  llama([veces, valor](Json j) {
    ++*veces;
    *valor = std::move(j);
  });
  EXPECT_TRUE(hasta([&] { return *veces > 0; }));
  unRato(std::chrono::milliseconds(30));
  EXPECT_EQ(*veces, 1);
  return *valor;
}

}  // namespace orvesta::prueba
