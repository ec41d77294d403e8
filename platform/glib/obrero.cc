#include "platform/glib/obrero.h"

#include <glib.h>

namespace orvesta {

Obrero::Obrero() : hilo_([this] { trabaja(); }) {}

Obrero::~Obrero() {
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    fin_ = true;
  }
  hay_.notify_one();
  hilo_.join();
}

void Obrero::deja(std::function<void()> trabajo) {
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    cola_.push_back(std::move(trabajo));
  }
  hay_.notify_one();
}

void Obrero::alPrincipal(std::function<void()> f) {
  // Always queued: g_main_context_invoke would run it at once on a worker thread whenever the
  // main loop happened not to hold its context.
  GSource* fuente = g_idle_source_new();
  g_source_set_priority(fuente, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      fuente,
      +[](gpointer dato) -> gboolean {
        (*static_cast<std::function<void()>*>(dato))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(f)),
      +[](gpointer dato) { delete static_cast<std::function<void()>*>(dato); });
  g_source_attach(fuente, g_main_context_default());
  g_source_unref(fuente);
}

void Obrero::trabaja() {
  std::unique_lock<std::mutex> l(cerrojo_);
  for (;;) {
    hay_.wait(l, [this] { return fin_ || !cola_.empty(); });
    if (cola_.empty()) return;  // told to end, and nothing is left to do
    {
      // Run and destroyed unlocked: what the job holds may take a while to let go.
      std::function<void()> trabajo = std::move(cola_.front());
      cola_.pop_front();
      l.unlock();
      trabajo();
    }
    l.lock();
  }
}

}  // namespace orvesta
