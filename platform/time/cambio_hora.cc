#include "platform/time/cambio_hora.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/time/despertar.h"

namespace orvesta {

namespace {

class DelSistema : public CambioDeHora {
 public:
  void alCambiar(std::function<void()> f) override {
    puesta_.alCambiar(f);
    despertar_.alCambiar(std::move(f));
  }

 private:
  PuestaDeReloj puesta_;
  Despertar despertar_;
};

}  // namespace

std::unique_ptr<CambioDeHora> cambioDeHora() { return std::make_unique<DelSistema>(); }

PuestaDeReloj::PuestaDeReloj() {
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) return;  // then sets go unnoticed until the next tick, as before
  arma();
  fuente_ = Fuente(g_unix_fd_add(fd_, G_IO_IN, &PuestaDeReloj::lee, this));
}

PuestaDeReloj::~PuestaDeReloj() {
  fuente_.quita();
  if (fd_ >= 0) ::close(fd_);
}

void PuestaDeReloj::arma() {
  itimerspec cuando{};
  cuando.it_value.tv_sec = std::time(nullptr) + 365 * 24 * 3600;
  ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &cuando, nullptr);
}

gboolean PuestaDeReloj::lee(gint fd, GIOCondition, gpointer dato) {
  auto* yo = static_cast<PuestaDeReloj*>(dato);
  std::uint64_t veces = 0;
  const bool puesto = ::read(fd, &veces, sizeof veces) < 0 && errno == ECANCELED;
  // Armed again either way: after a set, and after a year.
  if (puesto || veces) yo->arma();
  if (puesto && yo->alCambiar_) yo->alCambiar_();
  return G_SOURCE_CONTINUE;
}

}  // namespace orvesta
