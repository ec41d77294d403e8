#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <utility>

#include "platform/glib/gobjeto.h"

namespace orvesta {

// A result handed to its completion once, from the main loop on its own turn, never from
// inside the call that produced it: the completion may destroy the object that holds this.
// Destroyed before then, it never calls the completion.
template <class T>
class Entrega {
 public:
  using Fin = std::function<void(T)>;
  explicit Entrega(Fin fin) : fin_(std::move(fin)) {}
  Entrega(const Entrega&) = delete;
  Entrega& operator=(const Entrega&) = delete;

  // The first result given is the one delivered; later ones are dropped.
  void da(T valor) {
    if (dada_) return;
    dada_ = true;
    valor_ = std::move(valor);
    fuente_ = Fuente(g_idle_add(&Entrega::vence, this));
  }
  bool dada() const { return dada_; }

 private:
  static gboolean vence(gpointer yo) {
    auto* e = static_cast<Entrega*>(yo);
    e->fuente_.olvida();
    Fin fin = std::move(e->fin_);
    T valor = std::move(*e->valor_);
    fin(std::move(valor));  // may destroy `e`
    return G_SOURCE_REMOVE;
  }

  Fin fin_;
  std::optional<T> valor_;
  Fuente fuente_;
  bool dada_ = false;
};

}  // namespace orvesta
