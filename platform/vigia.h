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

 private:
  static gboolean legible(gint fd, GIOCondition condicion, gpointer yo);
  int fd_ = -1;
  guint fuente_ = 0;
  std::function<void()> alCambiar_;
};

}  // namespace orvesta
