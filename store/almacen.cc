#include "store/almacen.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <simdjson.h>

#include "platform/archivo.h"
#include "store/datos.h"

namespace orvesta {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopiasGuardadas = 30;

Json fallo(const std::system_error& e) {
  return {{"ok", false}, {"error", archivo::descripcion(e)}};
}

// Whether anything is at `ruta`. Only "no such file" counts as nothing: an item we cannot
// look at may still hold the user's data.
bool existe(const fs::path& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool hayAlgo(const fs::path& ruta) {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::optional<std::string> leeBruto(const fs::path& ruta) {
  try {
    return archivo::leeTodo(ruta);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::int64_t> rev(std::string_view texto) {
  simdjson::dom::parser parser;
  simdjson::dom::element raiz;
  if (parser.parse(texto.data(), texto.size()).get(raiz) != simdjson::SUCCESS) return std::nullopt;
  simdjson::dom::object objeto;
  if (raiz.get_object().get(objeto) != simdjson::SUCCESS) return std::nullopt;
  simdjson::dom::element r;
  if (objeto["rev"].get(r) != simdjson::SUCCESS) return std::nullopt;
  switch (r.type()) {
    case simdjson::dom::element_type::INT64:
      return std::int64_t(r);
    case simdjson::dom::element_type::UINT64:
      return enteroExacto(Json(std::uint64_t(r)));
    case simdjson::dom::element_type::DOUBLE:
      return enteroExacto(Json(double(r)));
    default:
      return std::nullopt;
  }
}

Almacen::Almacen(std::function<void()> refresca, Reloj reloj)
    : refresca_(std::move(refresca)), reloj_(std::move(reloj)) {}

std::string Almacen::dia() const { return fecha::local(reloj_(), "%Y-%m-%d"); }

fs::path Almacen::copias() { return Datos::carpeta() / "copias"; }

std::vector<fs::path> Almacen::listaCopias() {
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

void Almacen::aparta() const {
  const std::string sello = fecha::local(reloj_(), "%Y%m%d-%H%M%S");
  const fs::path carpeta = Datos::carpeta();
  // Never over an earlier damaged file: two in the same second get a number.
  for (int n = 1;; ++n) {
    std::string nombre = "dañado-" + sello + (n > 1 ? "-" + std::to_string(n) : "") + ".json";
    const fs::path destino = carpeta / nombre;
    if (::renameat2(AT_FDCWD, Datos::archivo().c_str(), AT_FDCWD, destino.c_str(),
                    RENAME_NOREPLACE) == 0)
      return;
    if (errno != EEXIST || n > 100)
      throw std::system_error(errno, std::generic_category(), destino.string());
  }
}

Json Almacen::carga() {
  if (!existe(Datos::archivo())) return {{"json", ""}};
  std::optional<std::string> texto = leeBruto(Datos::archivo());
  if (texto && esUtf8(*texto) && rev(*texto)) {
    ultimo = *texto;
    return {{"json", std::move(*texto)}};
  }
  try {
    aparta();
  } catch (const std::system_error&) {
    return {{"json", "{"}, {"aviso", ""}};
  }
  const auto lista = listaCopias();
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    std::optional<std::string> copia = leeBruto(*it);
    if (!copia || !esUtf8(*copia) || !rev(*copia)) continue;
    try {
      Datos::escribe(*copia);
    } catch (const std::system_error&) {
      // The page still gets the backup; the next store writes the file.
    }
    ultimo = *copia;
    return {{"json", std::move(*copia)},
            {"aviso", "El archivo de datos estaba dañado. Se ha recuperado la copia del " +
                          it->stem().string() + "."}};
  }
  return {{"json", ""},
          {"aviso",
           "El archivo de datos estaba dañado y no había copias. Está apartado en la carpeta de "
           "Orvesta."}};
}

Json Almacen::guarda(std::string_view texto, std::int64_t base) {
  if (!rev(texto)) return {{"ok", false}, {"error", "datos no válidos"}};

  const fs::path datos = Datos::archivo();
  std::optional<std::string> actual = leeBruto(datos);
  const bool valido = actual && esUtf8(*actual) && rev(*actual).has_value();
  if (valido && *rev(*actual) != base) {
    ultimo = *actual;
    return {{"ok", false}, {"json", std::move(*actual)}};
  }

  if (existe(datos)) {
    const fs::path copia = copias() / (dia() + ".json");
    if (!hayAlgo(copia)) {
      try {
        archivo::creaCarpetas(copias());
        archivo::escribeAtomico(copia, actual ? *actual : archivo::leeTodo(datos));
      } catch (const std::system_error& e) {
        return fallo(e);
      }
      const auto lista = listaCopias();
      for (std::size_t i = 0; i + kCopiasGuardadas < lista.size(); ++i) {
        std::error_code ec;
        fs::remove(lista[i], ec);
      }
    } else if (!valido) {
      // Today's backup already holds an earlier state, so this damaged file is in no copy:
      // keep it aside rather than overwrite it.
      try {
        aparta();
      } catch (const std::system_error& e) {
        return fallo(e);
      }
    }
  }

  ultimo = std::string(texto);
  try {
    Datos::escribe(texto);
  } catch (const std::system_error& e) {
    return fallo(e);
  }
  if (refresca_) refresca_();
  return {{"ok", true}};
}

}  // namespace orvesta
