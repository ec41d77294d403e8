#pragma once

#include "platform/window/ventana.h"

namespace orvesta {

// A window that records what was asked of it.
class VentanaFalsa : public Ventana {
 public:
  void presenta() override {
    ++presentada;
    esVisible = true;
  }
  bool visible() const override { return esVisible; }
  void alternaMaximizada() override { maximizada = !maximizada; }
  bool botonPrincipal() const override { return pulsado; }
  bool mueveDesdePulsacion() override {
    if (!hayPulsacion || !pulsado) return false;
    ++movimientos;
    return true;
  }

  int presentada = 0;
  int movimientos = 0;
  bool esVisible = false;
  bool maximizada = false;
  bool pulsado = false;
  bool hayPulsacion = false;
};

}  // namespace orvesta
