#include "platform/files/vigia.h"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace orvesta {

namespace {
constexpr uint32_t kEntradas = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
}  // namespace

Vigia::Vigia(const std::filesystem::path& carpeta, std::function<void()> alCambiar)
    : alCambiar_(std::move(alCambiar)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  carpeta_ = ::inotify_add_watch(fd_, carpeta.c_str(), kEntradas);
  if (carpeta_ < 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  fuente_ = g_unix_fd_add(fd_, G_IO_IN, &Vigia::legible, this);
}

void Vigia::sigue(const std::filesystem::path& otra) {
  if (fd_ < 0) return;
  // A folder watched already keeps its watch; the first folder is never let go.
  int w = otra.empty() ? -1 : ::inotify_add_watch(fd_, otra.c_str(), kEntradas);
  if (w == carpeta_) w = -1;
  if (otra_ >= 0 && otra_ != w) ::inotify_rm_watch(fd_, otra_);
  otra_ = w;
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
      // A watch let go (by sigue, or with its folder) says so: that is no change of an entry.
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(bufer + i);
        if (!(e->mask & IN_IGNORED)) hubo = true;
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: drained
  }
  if (hubo && v->alCambiar_) v->alCambiar_();
  return G_SOURCE_CONTINUE;
}

}  // namespace orvesta
