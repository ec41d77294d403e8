#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvesta::prueba {

// A fresh folder under the system's temporary folder, removed with all its contents.
class CarpetaTemporal {
 public:
  CarpetaTemporal();
  ~CarpetaTemporal();
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
  const std::filesystem::path& ruta() const { return ruta_; }

 private:
  std::filesystem::path ruta_;
};

// Points the process's user folders (XDG_CACHE_HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_STATE_HOME) into `raiz`, so that what GLib, GTK and WebKit keep for a user (caches,
// recent files, storage) stays with the test, not in the home of whoever runs it.
void apartaCasa(const std::filesystem::path& raiz);

// The names of the items directly in `carpeta`, sorted; none when it cannot be read.
std::vector<std::string> nombres(const std::filesystem::path& carpeta);

void escribeArchivo(const std::filesystem::path& ruta, const std::string& bytes);
std::string leeArchivo(const std::filesystem::path& ruta);

// The permission bits of the item at `ruta` itself (of a link, the link's own).
mode_t permisos(const std::filesystem::path& ruta);

// Gives the item at `ruta` (a link itself, not its target) to another user; false where this
// process cannot, as when it is not root.
bool daAOtro(const std::filesystem::path& ruta);

// The process's umask for the length of a scope.
class Mascara {
 public:
  explicit Mascara(mode_t mascara) : antes_(::umask(mascara)) {}
  ~Mascara() { ::umask(antes_); }
  Mascara(const Mascara&) = delete;
  Mascara& operator=(const Mascara&) = delete;

 private:
  mode_t antes_;
};

// Empties the process's data folder (TOVEL_DATOS, set by the test main) and puts its
// permissions back to 0700.
void vaciaCarpetaDeDatos();

}  // namespace orvesta::prueba
