#include "menubar/reloj.h"

#include <utility>

namespace orvesta {

namespace {
// The offset tells apart the hour that a change back from summer time repeats.
constexpr const char* kHora = "%Y-%m-%d %H %z";
}  // namespace

Reloj::Reloj(Acciones acciones, CambioDeHora* cambios, std::chrono::seconds periodo)
    : acciones_(std::move(acciones)), cambios_(cambios) {
  if (!acciones_.ahora) acciones_.ahora = [] { return std::chrono::system_clock::now(); };
  hora_ = fecha::local(acciones_.ahora(), kHora);
  if (cambios_) cambios_->alCambiar([this] { cambio(); });
  fuente_ = Fuente(g_timeout_add_seconds(
      static_cast<guint>(periodo.count()),
      +[](gpointer yo) -> gboolean {
        static_cast<Reloj*>(yo)->tic();
        return G_SOURCE_CONTINUE;
      },
      this));
}

Reloj::~Reloj() {
  if (cambios_) cambios_->alCambiar({});
}

bool Reloj::otraHora() {
  std::string ahora = fecha::local(acciones_.ahora(), kHora);
  if (ahora == hora_) return false;
  hora_ = std::move(ahora);
  return true;
}

void Reloj::tic() {
  if (acciones_.minuto) acciones_.minuto();
  if (otraHora() && acciones_.hora) acciones_.hora();
}

void Reloj::cambio() {
  otraHora();
  if (acciones_.minuto) acciones_.minuto();
  if (acciones_.hora) acciones_.hora();
}

}  // namespace orvesta
