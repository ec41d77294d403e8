#pragma once

#include <chrono>
#include <deque>

namespace orvesta {

// When to reload a page whose web process died. At once, as a rule; but a page that keeps
// dying (three deaths within a minute) waits longer before each new try, 1 s and doubling up
// to 5 minutes, so a page that crashes its process on load does not spin for ever, window
// hidden or not. A page that lives a whole minute after its reload starts afresh.
class Reanimacion {
 public:
  using Reloj = std::chrono::steady_clock;
  struct Decision {
    std::chrono::milliseconds demora{0};
    bool avisa = false;  // this death begins the waiting: worth one line in the log
  };

  Decision muerte(Reloj::time_point ahora);

 private:
  std::deque<Reloj::time_point> muertes_;  // within the last minute
  Reloj::time_point recarga_{};            // when the last reload was due
  bool hubo_ = false;
  int seguidas_ = 0;  // delayed reloads in a row
};

}  // namespace orvesta
