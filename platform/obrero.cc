#include "platform/obrero.h"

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
