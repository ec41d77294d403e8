#include "platform/time/fecha.h"

#include <ctime>

namespace orvesta::fecha {

std::string local(Instante t, const char* patron) {
  const std::time_t segundos = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  ::localtime_r(&segundos, &tm);
  char texto[64];
  const size_t n = std::strftime(texto, sizeof texto, patron, &tm);
  return std::string(texto, n);
}

double milisegundos(Instante t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

}  // namespace orvesta::fecha
