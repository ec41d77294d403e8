#include "render/taller.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "render/programa.h"

namespace orvesta {
namespace {

// A helper that dies while a document is on the way must not end the host: its pipe then
// fails with EPIPE instead of raising SIGPIPE. GLib does the same for its sockets; a handler
// somebody else installed is left alone.
void sinSigpipe() {
  struct sigaction actual {};
  if (::sigaction(SIGPIPE, nullptr, &actual) == 0 && actual.sa_handler == SIG_DFL)
    ::signal(SIGPIPE, SIG_IGN);
}

// In the helper, before it runs: it ends with the host, whatever way the host ends, and leads a
// process group of its own, which WebKit's processes join.
void prepara(gpointer) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::setpgid(0, 0);
}

}  // namespace

std::unique_ptr<Ayudante> Ayudante::lanza() {
  const std::filesystem::path& programa = programa::ayudante();
  if (programa.empty()) return nullptr;
  sinSigpipe();
  Objeto<GSubprocessLauncher> lanzador = toma(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
  g_subprocess_launcher_set_child_setup(lanzador.get(), &prepara, nullptr, nullptr);
  // An off-screen view needs no accessibility bus.
  g_subprocess_launcher_setenv(lanzador.get(), "NO_AT_BRIDGE", "1", TRUE);
  const gchar* argv[] = {programa.c_str(), nullptr};
  Error error;
  Objeto<GSubprocess> proceso =
      toma(g_subprocess_launcher_spawnv(lanzador.get(), argv, fuera(error)));
  if (!proceso) {
    g_debug("no se pudo lanzar %s: %s", programa.c_str(), error->message);
    return nullptr;
  }
  return std::unique_ptr<Ayudante>(new Ayudante(std::move(proceso)));
}

// The helper and every process of its group: a web process that hangs before it ever speaks to
// the helper would not notice the helper's end. Only while the helper is not yet reaped, when
// its number still names its group.
Ayudante::~Ayudante() {
  if (const char* id = g_subprocess_get_identifier(proceso_.get())) ::kill(-std::atoi(id), SIGKILL);
  g_subprocess_force_exit(proceso_.get());
}

Taller& Taller::uno() {
  static Taller* taller = new Taller;  // never destroyed: its helpers end with the process anyway
  return *taller;
}

std::unique_ptr<Ayudante> Taller::toma(bool* deReposo) {
  *deReposo = enReposo_ != nullptr;
  if (!enReposo_) return Ayudante::lanza();
  reposo_.quita();
  return std::move(enReposo_);
}

void Taller::devuelve(std::unique_ptr<Ayudante> ayudante) {
  if (enReposo_) return;  // one at rest is enough: this one ends here
  enReposo_ = std::move(ayudante);
  reposo_ = Fuente(g_timeout_add_seconds(
      kReposoSegundos,
      +[](gpointer yo) -> gboolean {
        auto* t = static_cast<Taller*>(yo);
        t->reposo_.olvida();
        t->enReposo_.reset();
        return G_SOURCE_REMOVE;
      },
      this));
}

}  // namespace orvesta
