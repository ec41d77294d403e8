#include "app/reanimacion.h"

#include <algorithm>

namespace orvesta {
using namespace std::chrono_literals;

namespace {
constexpr auto kVentana = 1min;
constexpr std::chrono::milliseconds kPrimera = 1s, kMaxima = 5min;
constexpr size_t kMuertes = 3;
}  // namespace

Reanimacion::Decision Reanimacion::muerte(Reloj::time_point ahora) {
  if (hubo_ && ahora - recarga_ >= kVentana) {
    muertes_.clear();
    seguidas_ = 0;
  }
  hubo_ = true;
  muertes_.push_back(ahora);
  while (ahora - muertes_.front() > kVentana) muertes_.pop_front();

  Decision d;
  if (seguidas_ > 0 || muertes_.size() >= kMuertes) {
    d.avisa = seguidas_ == 0;
    d.demora = seguidas_ >= 20
                   ? kMaxima
                   : std::min<std::chrono::milliseconds>(kPrimera * (1 << seguidas_), kMaxima);
    ++seguidas_;
  }
  recarga_ = ahora + d.demora;
  return d;
}

}  // namespace orvesta
