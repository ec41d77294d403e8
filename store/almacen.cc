#include "store/almacen.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include <simdjson.h>

#include "platform/archivo.h"
#include "platform/json_dom.h"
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

std::optional<std::string> leeBruto(const fs::path& ruta, archivo::Identidad& identidad) {
  try {
    return archivo::leeTodo(ruta, identidad);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

std::optional<std::string> leeBruto(const fs::path& ruta) {
  archivo::Identidad ignorada;
  return leeBruto(ruta, ignorada);
}

std::optional<std::int64_t> revDe(simdjson::simdjson_result<simdjson::dom::element> analizado) {
  simdjson::dom::object objeto;
  if (analizado.get_object().get(objeto) != simdjson::SUCCESS) return std::nullopt;
  // A repeated "rev" counts by its last occurrence, as in the page's own JSON.parse.
  std::optional<simdjson::dom::element> ultima;
  for (auto [clave, valor] : objeto)
    if (clave == "rev") ultima = valor;
  if (!ultima) return std::nullopt;
  const simdjson::dom::element r = *ultima;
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

// A text with room for the parser's padding after its end is read in place, not copied.
std::optional<std::int64_t> revSinCopia(const std::string& texto) {
  return revDe(analiza(analizador(), texto));
}

std::optional<std::int64_t> revDeBytes(const std::string& bytes) {
  return esUtf8(bytes) ? revSinCopia(bytes) : std::nullopt;
}

// Makes `destino` equal to `texto`, reusing its memory: for a large text that is much cheaper
// than a fresh copy, and free when they are already equal.
void iguala(std::string& destino, std::string_view texto) {
  if (destino != texto) destino.assign(texto);
}

}  // namespace

std::optional<std::int64_t> rev(std::string_view texto) {
  return revDe(analiza(analizador(), texto));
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
    if (archivo::renombraSinPisar(Datos::archivo(), destino)) return;
    if (n > 100) throw std::system_error(EEXIST, std::generic_category(), destino.string());
  }
}

// File times come from a clock that moves in ticks: a change within the tick of the one we
// saw would leave the same identity behind.
bool reciente(const archivo::Identidad& identidad) {
  timespec tick{}, ahora{};
  ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
  ::clock_gettime(CLOCK_REALTIME, &ahora);
  const std::int64_t ns = std::int64_t(ahora.tv_sec) * 1000000000 + ahora.tv_nsec;
  const std::int64_t unTick = std::int64_t(tick.tv_sec) * 1000000000 + tick.tv_nsec;
  return ns - identidad.cambiado <= 2 * unTick;
}

void Almacen::conoce(const archivo::Identidad& identidad, std::int64_t r, bool esUltimo,
                     bool escrito) {
  conocido_ = Conocido{identidad, r, esUltimo, escrito || !reciente(identidad)};
}

std::optional<std::int64_t> Almacen::sinCambios(const archivo::Identidad& ahora,
                                                const std::string* leido) const {
  if (!conocido_ || conocido_->identidad != ahora) return std::nullopt;
  if (conocido_->seguro) return conocido_->rev;
  // Seen too close to a change for the identity alone to vouch for the bytes.
  if (leido && conocido_->esUltimo && *leido == ultimo_) return conocido_->rev;
  return std::nullopt;
}

void Almacen::ponUltimo(std::string texto) {
  ultimo_ = std::move(texto);
  if (conocido_) conocido_->esUltimo = false;
}

Json Almacen::carga() {
  if (!existe(Datos::archivo())) return {{"json", ""}};
  if (auto ahora = archivo::identidad(Datos::archivo());
      ahora && conocido_ && conocido_->esUltimo && sinCambios(*ahora, nullptr))
    return {{"json", ultimo_}};
  archivo::Identidad identidad;
  std::optional<std::string> texto = leeBruto(Datos::archivo(), identidad);
  if (texto) {
    std::optional<std::int64_t> r = sinCambios(identidad, &*texto);
    if (!r) r = revDeBytes(*texto);
    if (r) {
      iguala(ultimo_, *texto);
      conoce(identidad, *r, true, false);
      return {{"json", std::move(*texto)}};
    }
  }
  try {
    aparta();
  } catch (const std::system_error&) {
    return {{"json", "{"}, {"aviso", ""}};
  }
  const auto lista = listaCopias();
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    std::optional<std::string> copia = leeBruto(*it);
    std::optional<std::int64_t> r = copia ? revDeBytes(*copia) : std::nullopt;
    if (!r) continue;
    conocido_.reset();
    iguala(ultimo_, *copia);
    try {
      conoce(Datos::escribe(*copia), *r, true, true);
    } catch (const std::system_error&) {
      // The page still gets the backup; its next store writes the file.
    }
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
  const fs::path datos = Datos::archivo();
  const fs::path copia = copias() / (dia() + ".json");
  const bool hayDatos = existe(datos);
  const bool tocaCopia = hayDatos && !hayAlgo(copia);
  // Checking a large text costs about as much as writing it durably, so its bytes go to an
  // unnamed file on another core meanwhile. Nothing is visible before the rename: a text that
  // fails the check, or a refused store, still changes nothing. The first store of a day
  // writes its backup before anything else takes room on the disk.
  if (!obrero_) obrero_ = std::make_unique<Obrero>();
  std::optional<Encargo<std::unique_ptr<archivo::Reemplazo>>> escritura;
  std::error_code ec;  // a folder that cannot be looked at is left to the write to report
  if (!tocaCopia && fs::is_directory(Datos::carpeta(), ec))
    escritura.emplace(obrero_->encarga([&datos, texto] {
      return std::make_unique<archivo::Reemplazo>(datos, texto, archivo::Hora::atrasada);
    }));
  // The one copy of the text that ultimo_ needs anyway is made first, with room for the
  // parser's padding, so that the parser reads it where it is.
  entrante_.reserve(texto.size() + simdjson::SIMDJSON_PADDING);
  entrante_.assign(texto);
  const std::optional<std::int64_t> revNueva = revSinCopia(entrante_);
  if (!revNueva) return {{"ok", false}, {"error", "datos no válidos"}};

  std::optional<std::string> actual;
  std::optional<std::int64_t> revActual;
  if (auto ahora = archivo::identidad(datos)) revActual = sinCambios(*ahora, nullptr);
  if (!revActual) {
    archivo::Identidad leida;
    actual = leeBruto(datos, leida);
    if (actual) revActual = sinCambios(leida, &*actual);
    if (actual && !revActual) revActual = revDeBytes(*actual);
  }
  if (revActual && *revActual != base) {
    if (!actual) actual = leeBruto(datos);
    if (actual) {
      iguala(ultimo_, *actual);
      if (conocido_) conocido_->esUltimo = false;
      return {{"ok", false}, {"json", std::move(*actual)}};
    }
    revActual.reset();  // gone since it was looked at: nothing to check against
  }

  if (hayDatos) {
    if (tocaCopia) {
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
    } else if (!revActual) {
      // Today's backup already holds an earlier state, so this damaged file is in no copy:
      // keep it aside rather than overwrite it.
      try {
        aparta();
      } catch (const std::system_error& e) {
        return fallo(e);
      }
    }
  }

  ultimo_.swap(entrante_);
  if (conocido_) conocido_->esUltimo = false;
  try {
    std::unique_ptr<archivo::Reemplazo> nueva = escritura ? escritura->toma() : nullptr;
    auto anterior = std::make_shared<archivo::Retenido>(datos);
    conoce(nueva ? nueva->confirma() : Datos::escribe(texto), *revNueva, true, true);
    // Before the next text is written, so that the disk never holds three of them.
    obrero_->deja([anterior = std::move(anterior)]() mutable { anterior.reset(); });
  } catch (const std::system_error& e) {
    return fallo(e);
  }
  if (refresca_) refresca_();
  return {{"ok", true}};
}

}  // namespace orvesta
