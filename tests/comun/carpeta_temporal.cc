#include "tests/comun/carpeta_temporal.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/datos.h"

namespace orvesta::prueba {
namespace fs = std::filesystem;

void apartaCasa(const fs::path& raiz) {
  for (const char* variable :
       {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
    ::setenv(variable, (raiz / variable).c_str(), 1);
}

CarpetaTemporal::CarpetaTemporal() {
  std::string plantilla = (fs::temp_directory_path() / "orvesta-prueba-XXXXXX").string();
  if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
  ruta_ = plantilla;
}

CarpetaTemporal::~CarpetaTemporal() {
  std::error_code ec;
  // Tests may leave read-only folders behind; open them up so they can be removed.
  for (fs::recursive_directory_iterator it(ruta_, ec), fin; !ec && it != fin; it.increment(ec))
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  ::chmod(ruta_.c_str(), 0700);
  fs::remove_all(ruta_, ec);
}

std::vector<std::string> nombres(const fs::path& carpeta) {
  std::vector<std::string> n;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec)) n.push_back(e.path().filename());
  std::sort(n.begin(), n.end());
  return n;
}

void escribeArchivo(const fs::path& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << bytes;
  if (!f) throw std::runtime_error("no se pudo escribir " + ruta.string());
}

std::string leeArchivo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) throw std::runtime_error("no se pudo leer " + ruta.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

mode_t permisos(const fs::path& ruta) {
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) != 0)
    throw std::runtime_error("no se pudo mirar " + ruta.string());
  return st.st_mode & 07777;
}

bool daAOtro(const fs::path& ruta) { return ::lchown(ruta.c_str(), 65534, 65534) == 0; }

void vaciaCarpetaDeDatos() {
  const fs::path& carpeta = Datos::carpeta();
  ::chmod(carpeta.c_str(), 0700);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace orvesta::prueba
