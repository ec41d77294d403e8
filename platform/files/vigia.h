#pragma once

#include <glib.h>

#include <filesystem>
#include <functional>

namespace orvesta {

// Watches a folder for changes of its entries (an item created, removed or renamed directly
// in it), not for writes inside files. The callback runs on the main loop, once for each
// batch of events read together. Watching the folder rather than a file keeps seeing a file
// that is replaced atomically, since each replacement gives the file a new identity.
class Vigia {
 public:
  // When the folder cannot be watched there is simply no watcher: activo() is false.
  Vigia(const std::filesystem::path& carpeta, std::function<void()> alCambiar);
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;
  ~Vigia();

  bool activo() const { return fd_ >= 0; }

  // Watches `otra` too, the same way, in place of the folder this was last given (none when
  // empty): the folder of a link's target, say. A folder that cannot be watched is not; given
  // again, a folder made anew since is watched anew.
  void sigue(const std::filesystem::path& otra);

 private:
  static gboolean legible(gint fd, GIOCondition condicion, gpointer yo);
  int fd_ = -1;
  int carpeta_ = -1;  // the watch of the folder given first
  int otra_ = -1;     // and of the one given to sigue, when it is another
  guint fuente_ = 0;
  std::function<void()> alCambiar_;
};

}  // namespace orvesta
