#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/window/paneles.h"

namespace orvesta {

// Panels a test answers by hand: each request waits in `abiertos` until `responde`.
class PanelesFalsos : public Paneles {
 public:
  enum class Clase { carpeta, abre, guarda };
  struct Abierto {
    Clase clase;
    PedidoPanel pedido;
    Fin fin;
  };

  void carpeta(const PedidoPanel& p, Fin fin) override {
    abiertos.push_back({Clase::carpeta, p, std::move(fin)});
  }
  void abre(const PedidoPanel& p, Fin fin) override {
    abiertos.push_back({Clase::abre, p, std::move(fin)});
  }
  void guarda(const PedidoPanel& p, Fin fin) override {
    abiertos.push_back({Clase::guarda, p, std::move(fin)});
  }

  // Answers the oldest open panel: a path, or nothing for a cancel.
  void responde(std::optional<std::filesystem::path> eleccion) {
    if (abiertos.empty()) throw std::logic_error("no panel is open");
    Fin fin = std::move(abiertos.front().fin);
    abiertos.pop_front();
    fin(std::move(eleccion));
  }

  std::deque<Abierto> abiertos;
};

}  // namespace orvesta
