#include "store/datos.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/files/archivo.h"
#include "platform/formats/json.h"

namespace orvesta::Datos {
namespace fs = std::filesystem;

fs::path resuelveCarpeta(const char* tovelDatos, const char* xdgDataHome, const fs::path& home) {
  // As given; an empty value names the current folder, as an empty path does for a file URL.
  if (tovelDatos) return fs::path(tovelDatos[0] ? tovelDatos : ".");
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directories say.
  if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "Orvesta";
  return home / ".local/share/Orvesta";
}

fs::path casa() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && esUtf8(pw->pw_dir))
    return fs::path(pw->pw_dir);
  if (const char* home = std::getenv("HOME")) return fs::path(home);
  return fs::path("/");
}

const fs::path& carpeta() {
  static const fs::path resuelta =
      resuelveCarpeta(std::getenv("TOVEL_DATOS"), std::getenv("XDG_DATA_HOME"), casa());
  return resuelta;
}

fs::path archivo() { return carpeta() / "datos.json"; }

fs::path archivoReal() { return archivo::sigueEnlace(archivo()); }

fs::path apple() { return carpeta() / "calendario.json"; }

void muda(const fs::path& destino, bool hayVariable) {
  if (hayVariable) return;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(destino, ec))) return;
  if (ec && ec != std::errc::no_such_file_or_directory) return;
  const fs::path antigua = destino.parent_path() / "Tovel";
  if (!fs::exists(fs::symlink_status(antigua, ec))) return;
  fs::rename(antigua, destino, ec);  // a failed move is dropped: launch goes on without it
}

void muda() { muda(carpeta(), std::getenv("TOVEL_DATOS") != nullptr); }

std::string lee() {
  std::string texto = archivo::lee(archivoReal(), {.sigueEnlaces = false});
  if (!esUtf8(texto)) throw std::system_error(EILSEQ, std::generic_category(), archivo().string());
  return texto;
}

void escribe(std::string_view texto) {
  archivo::creaCarpetas(carpeta(), 0700);
  archivo::escribeAtomico(archivo(), texto);
}

}  // namespace orvesta::Datos
