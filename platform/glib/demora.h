#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace orvesta {

// A piece of work run once on the main loop after a delay. Asking again before it ran
// postpones it (the earlier request is cancelled); destroying the holder cancels it.
class Demora {
 public:
  Demora() = default;
  Demora(const Demora&) = delete;
  Demora& operator=(const Demora&) = delete;
  ~Demora() { cancela(); }

  void pide(std::chrono::milliseconds retraso, std::function<void()> trabajo);
  void cancela();
  bool pendiente() const { return fuente_ != 0; }

 private:
  static gboolean vence(gpointer yo);
  guint fuente_ = 0;
  std::function<void()> trabajo_;
};

}  // namespace orvesta
