#include "platform/glib/demora.h"

#include <utility>

namespace orvesta {

void Demora::pide(std::chrono::milliseconds retraso, std::function<void()> trabajo) {
  cancela();
  trabajo_ = std::move(trabajo);
  fuente_ = g_timeout_add(static_cast<guint>(retraso.count()), &Demora::vence, this);
}

void Demora::cancela() {
  if (fuente_ != 0) g_source_remove(fuente_);
  fuente_ = 0;
  trabajo_ = nullptr;
}

gboolean Demora::vence(gpointer yo) {
  auto* d = static_cast<Demora*>(yo);
  d->fuente_ = 0;
  // Moved out first: the work may ask for itself again.
  std::function<void()> trabajo = std::exchange(d->trabajo_, nullptr);
  if (trabajo) trabajo();
  return G_SOURCE_REMOVE;
}

}  // namespace orvesta
