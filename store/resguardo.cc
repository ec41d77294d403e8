#include "store/resguardo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/files/archivo.h"
#include "store/datos.h"

namespace orvesta {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopiasGuardadas = 30;

}  // namespace

fs::path copias() { return Datos::carpeta() / "copias"; }

std::vector<fs::path> listaCopias() {
  std::vector<fs::path> lista;
  std::error_code ec;
  for (fs::directory_iterator it(copias(), ec), fin; !ec && it != fin; it.increment(ec)) {
    if (it->path().extension() == ".json") lista.push_back(it->path());
  }
  std::stable_sort(lista.begin(), lista.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  return lista;
}

std::string diaDe(fecha::Instante t) { return fecha::local(t, "%Y-%m-%d"); }

fs::path copiaDelDia(fecha::Instante ahora) { return copias() / (diaDe(ahora) + ".json"); }

void guardaCopia(const fs::path& destino, std::string_view bytes) {
  archivo::creaCarpetas(copias());
  archivo::escribeAtomico(destino, bytes);
  const auto lista = listaCopias();
  for (std::size_t i = 0; i + kCopiasGuardadas < lista.size(); ++i) {
    std::error_code ec;
    fs::remove(lista[i], ec);
  }
}

void aparta(fecha::Instante ahora, const std::string* leidos) {
  const std::string sello = fecha::local(ahora, "%Y%m%d-%H%M%S");
  const fs::path carpeta = Datos::carpeta();
  // Behind a link the file stays, for the link to keep leading to it: its bytes are copied.
  const auto copia = [leidos](const fs::path& destino) {
    if (hayAlgo(destino)) return false;
    archivo::Reemplazo nueva(destino, *leidos);
    return nueva.confirmaSobre(std::nullopt);
  };
  // Never over an earlier damaged file: two in the same second get a number.
  for (int n = 1;; ++n) {
    std::string nombre = "dañado-" + sello + (n > 1 ? "-" + std::to_string(n) : "") + ".json";
    const fs::path destino = carpeta / nombre;
    if (leidos ? copia(destino) : archivo::renombraSinPisar(Datos::archivo(), destino)) return;
    if (n > 100) throw std::system_error(EEXIST, std::generic_category(), destino.string());
  }
}

bool hayAlgo(const fs::path& ruta) {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace orvesta
