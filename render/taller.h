#pragma once

#include <gio/gio.h>

#include <memory>

#include "platform/glib/gobjeto.h"

// The renderer's helpers as the host holds them. A helper draws one document at a time; the one
// that has just drawn one waits, warm, for the next for a while, and every other one ends when
// its document does: a second document soon after the first costs no start of a new helper, and
// a helper at rest is gone within a minute.
namespace orvesta {

// One helper process (render/ayudante), started with its standard input and output as pipes.
// Going, it ends the process and its whole process group.
class Ayudante {
 public:
  // Nothing when it cannot start.
  static std::unique_ptr<Ayudante> lanza();
  ~Ayudante();
  Ayudante(const Ayudante&) = delete;
  Ayudante& operator=(const Ayudante&) = delete;

  GSubprocess* proceso() const { return proceso_.get(); }
  GOutputStream* entrada() const { return g_subprocess_get_stdin_pipe(proceso_.get()); }
  GInputStream* salida() const { return g_subprocess_get_stdout_pipe(proceso_.get()); }

 private:
  explicit Ayudante(Objeto<GSubprocess> proceso) : proceso_(std::move(proceso)) {}
  Objeto<GSubprocess> proceso_;
};

// The helpers at hand, on the main loop: at most one at rest.
class Taller {
 public:
  // How long a helper waits for another document.
  static constexpr int kReposoSegundos = 60;

  // The process's own; it lasts as long as the process.
  static Taller& uno();

  // The helper at rest, else a new one; nothing when none can start. `deReposo` tells which: one
  // from rest may have died there meanwhile, and its document must then go to a new one.
  std::unique_ptr<Ayudante> toma(bool* deReposo);
  // A helper that has answered its document and may draw another: kept at rest when none is,
  // else ended.
  void devuelve(std::unique_ptr<Ayudante> ayudante);

 private:
  Taller() = default;

  std::unique_ptr<Ayudante> enReposo_;
  Fuente reposo_;
};

}  // namespace orvesta
