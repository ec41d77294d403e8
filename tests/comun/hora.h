#pragma once

#include <time.h>

// Sets the wall clock to the time it already shows: every timer that asked to be told of a set
// is, and the machine's time moves by the microseconds the call takes. False without the right
// to set the clock.
namespace orvesta::prueba {

inline bool poneLaHoraQueEs() {
  timespec ahora{};
  ::clock_gettime(CLOCK_REALTIME, &ahora);
  return ::clock_settime(CLOCK_REALTIME, &ahora) == 0;
}

}  // namespace orvesta::prueba
