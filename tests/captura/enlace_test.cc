/*
 * Checks how leeEnlace turns a URL into an action and its value, or into nothing when there is no
 * host. One table covers the text taken from a query, the project name taken from a path, and
 * hosts passed on as they are.
 */
#include "app/enlace.h"

#include <gtest/gtest.h>

namespace orvesta {
namespace {

Enlace apunta(std::string t) { return {Enlace::Tipo::apunta, std::move(t)}; }
Enlace ir(std::string v) { return {Enlace::Tipo::ir, std::move(v)}; }

TEST(Enlace, QuePide) {
  // The first "texto" wins, and its key may itself be percent-encoded. A project keeps only its
  // last path segment, a trailing slash aside: "/Obras/Casa%20nueva/" gives "proyecto:Casa nueva".
  // Other hosts drop path and query, so "agenda/e-123" gives just "agenda".
  struct Caso {
    const char* url;
    std::optional<Enlace> esperado;
  } casos[] = {
      {"orvesta://apunta?texto=Hola%20mundo", apunta("Hola mundo")},
      {"orvesta://apunta?texto=a+b", apunta("a+b")},  // '+' is not a space in a URL
      {"orvesta://apunta", apunta("")},
      {"orvesta://apunta?otro=1", apunta("")},
      {"orvesta://apunta?texto", apunta("")},
      {"orvesta://apunta?texto=", apunta("")},
      {"orvesta://apunta?x=1&texto=uno&texto=dos", apunta("uno")},
      {"orvesta://apunta?te%78to=cifrado", apunta("cifrado")},
      {"orvesta://apunta?texto=%C3%B1and%C3%BA%26co", apunta("ñandú&co")},
      {"orvesta://apunta/?texto=con%20barra", apunta("con barra")},
      {"orvesta://proyecto/Casa%20nueva", ir("proyecto:Casa nueva")},
      {"orvesta://proyecto/Obras/Casa%20nueva/", ir("proyecto:Casa nueva")},
      {"orvesta://proyecto", ir("proyecto:")},
      {"orvesta://proyecto/caf%E9", ir("proyecto:caf\uFFFD")},  // not UTF-8 once decoded
      {"orvesta://agenda/e-123", ir("agenda")},
      {"orvesta://chat", ir("chat")},
      {"orvesta://captura?texto=ignorado", ir("captura")},
      {"orvesta://Hoy", ir("Hoy")},
      {"orvesta://caf%C3%A9/x", ir("caf%C3%A9")},   // the host as it is written, encoded
      {"orvesta:apunta?texto=hola", std::nullopt},  // no host
      {"orvesta:///ruta", std::nullopt},
      {"no es una url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(leeEnlace(c.url), c.esperado) << c.url;
}

}  // namespace
}  // namespace orvesta
