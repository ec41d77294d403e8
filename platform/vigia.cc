#include "platform/vigia.h"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace orvesta {

Vigia::Vigia(const std::filesystem::path& carpeta, std::function<void()> alCambiar)
    : alCambiar_(std::move(alCambiar)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  constexpr uint32_t kEntradas = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  if (::inotify_add_watch(fd_, carpeta.c_str(), kEntradas) < 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  fuente_ = g_unix_fd_add(fd_, G_IO_IN, &Vigia::legible, this);
}

Vigia::~Vigia() {
  if (fuente_ != 0) g_source_remove(fuente_);
  if (fd_ >= 0) ::close(fd_);
}

gboolean Vigia::legible(gint fd, GIOCondition, gpointer yo) {
  auto* v = static_cast<Vigia*>(yo);
  alignas(inotify_event) char bufer[16 * 1024];
  bool hubo = false;
  for (;;) {
    ssize_t n = ::read(fd, bufer, sizeof bufer);
    if (n > 0) {
      hubo = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: drained
  }
  if (hubo && v->alCambiar_) v->alCambiar_();
  return G_SOURCE_CONTINUE;
}

}  // namespace orvesta
