#pragma once

#include <time.h>

#include <cstdlib>
#include <cstring>

// Setting the machine's wall clock fires the clock-set timers of every program on it, the
// desktop's and other test runs' included. The tests that do it run only when asked for by name.
namespace orvesta::prueba {

inline constexpr const char* kRelojReal = "ORVESTA_PRUEBA_RELOJ_REAL";
inline constexpr const char* kSinRelojReal =
    "sets the machine's wall clock, which every program on it notices: run it alone with "
    "ORVESTA_PRUEBA_RELOJ_REAL=1";

// True when the run asked for the tests that set the wall clock.
inline bool relojRealPedido() {
  const char* v = std::getenv(kRelojReal);
  return v && std::strcmp(v, "1") == 0;
}

// Sets the wall clock to the time it already shows: every timer that asked to be told of a set
// is, and the machine's time moves by the microseconds the call takes. False without the right
// to set the clock. Only when relojRealPedido().
inline bool poneLaHoraQueEs() {
  if (!relojRealPedido()) return false;
  timespec ahora{};
  ::clock_gettime(CLOCK_REALTIME, &ahora);
  return ::clock_settime(CLOCK_REALTIME, &ahora) == 0;
}

}  // namespace orvesta::prueba
