#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/despacho.h"

namespace orvesta::prueba {

// Every answer a test's messages received, in order.
struct Buzon {
  std::shared_ptr<std::vector<Resultado>> llegadas = std::make_shared<std::vector<Resultado>>();

  void envia(const Despacho& d, Json cuerpo) {
    d.recibe(Mensaje{std::move(cuerpo), true},
             Respuesta([l = llegadas](Resultado r) { l->push_back(std::move(r)); }));
  }
  std::size_t size() const { return llegadas->size(); }
  const Resultado& operator[](std::size_t i) const { return llegadas->at(i); }
};

// Sends one message that must be answered before recibe returns, exactly once.
inline Resultado pide(const Despacho& d, Json cuerpo) {
  Buzon b;
  b.envia(d, std::move(cuerpo));
  EXPECT_EQ(b.size(), 1u) << "answered at once, exactly once";
  return b.size() ? b[0] : Resultado{};
}

inline Resultado valor(Json v) { return {std::move(v), std::nullopt}; }
inline Resultado rechazo(std::string texto) { return {std::nullopt, std::move(texto)}; }

}  // namespace orvesta::prueba
