#include "store/custodia.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include <simdjson.h>

#include "platform/files/archivo.h"
#include "platform/formats/json_dom.h"
#include "store/datos.h"
#include "store/fallo.h"

namespace orvesta {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopiasGuardadas = 30;

// A store that keeps finding another file in place gives up after this many tries.
constexpr int kIntentos = 5;

// Texts from this size on are checked on another core while the store reads and writes.
constexpr std::size_t kEnParalelo = 256 * 1024;

const Json kNoValidos = {{"ok", false}, {"error", "datos no válidos"}};

// Whether anything is at `ruta`, a dangling link included. Only "no such file" counts as
// nothing: an item we cannot look at may still hold the user's data.
bool hayAlgo(const fs::path& ruta) {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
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

// The thread's parser keeps its buffers for the next text up to this size of text. A larger
// document leaves them about three times its own size, touched, for the rest of the run:
// they are let go once its "rev" is read.
constexpr std::size_t kAnalizadorConservado = 16 * 1000 * 1000;

template <class Texto>
std::optional<std::int64_t> revDeTexto(const Texto& texto) {
  simdjson::dom::parser& parser = analizador();
  const std::optional<std::int64_t> r = revDe(analiza(parser, texto));
  if (parser.capacity() > kAnalizadorConservado) parser = simdjson::dom::parser();
  return r;
}

// A text with room for the parser's padding after its end is read in place, not copied.
std::optional<std::int64_t> revSinCopia(const std::string& texto) { return revDeTexto(texto); }

std::optional<std::int64_t> revDeBytes(const std::string& bytes) {
  return esUtf8(bytes) ? revSinCopia(bytes) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> rev(std::string_view texto) { return revDeTexto(texto); }

Custodia::Custodia(std::function<void()> refresca, Reloj reloj)
    : refresca_(std::move(refresca)), reloj_(std::move(reloj)) {}

std::string Custodia::dia() const { return fecha::local(reloj_(), "%Y-%m-%d"); }

fs::path Custodia::copias() { return Datos::carpeta() / "copias"; }

std::vector<fs::path> Custodia::listaCopias() {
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

struct Custodia::Actual {
  enum class Que {
    nada,      // no data file
    legible,   // a regular file, read
    otra,      // a FIFO, a folder: not a file to read
    ilegible,  // a regular file that could not be read
    enlace,    // a link to nothing usable: a missing target, another user's file, a folder...
  } que = Que::nada;
  fs::path ruta = Datos::archivo();  // where the bytes are: behind a link, its target
  bool porEnlace = false;            // ruta is the target of a link at the data file's place
  TextoCompartido bytes = std::make_shared<const std::string>();
  archivo::Identidad identidad;
  std::optional<std::int64_t> rev;  // a valid document's
  bool esUltimo = false;            // the bytes are ultimo_'s
  std::string error;                // what the page is told, when ilegible or enlace
};

void Custodia::aparta(const Actual& actual) const {
  const std::string sello = fecha::local(reloj_(), "%Y%m%d-%H%M%S");
  const fs::path carpeta = Datos::carpeta();
  // Behind a link the file stays, for the link to keep leading to it: its bytes are copied.
  const auto copia = [&actual](const fs::path& destino) {
    if (hayAlgo(destino)) return false;
    archivo::Reemplazo nueva(destino, *actual.bytes);
    return nueva.confirmaSobre(std::nullopt);
  };
  // Never over an earlier damaged file: two in the same second get a number.
  for (int n = 1;; ++n) {
    std::string nombre = "dañado-" + sello + (n > 1 ? "-" + std::to_string(n) : "") + ".json";
    const fs::path destino = carpeta / nombre;
    if (actual.porEnlace ? copia(destino) : archivo::renombraSinPisar(Datos::archivo(), destino))
      return;
    if (n > 100) throw std::system_error(EEXIST, std::generic_category(), destino.string());
  }
}

Custodia::Actual Custodia::mira() {
  Actual a;
  try {
    a.ruta = Datos::archivoReal();
  } catch (const archivo::EnlaceNoValido& e) {
    a.que = Actual::Que::enlace;
    a.error = archivo::descripcion(e);
    return a;
  }
  a.porEnlace = a.ruta != Datos::archivo();
  try {
    std::optional<std::string> otro = archivo::leeSiDistinto(
        a.ruta, *ultimo_, {.sigueEnlaces = false, .identidad = &a.identidad});
    a.esUltimo = !otro;
    a.bytes = otro ? std::make_shared<const std::string>(std::move(*otro)) : ultimo_;
    a.que = Actual::Que::legible;
  } catch (const std::system_error& e) {
    const int n = e.code().value();
    if (a.porEnlace) {
      // The link's target went, changed or cannot be read: nothing is done through it.
      a.que = Actual::Que::enlace;
      const int porque = n == ENOTDIR ? ENOENT : n;  // a folder on the way is gone
      a.error = archivo::descripcion(archivo::EnlaceNoValido(porque, Datos::archivo(), a.ruta));
    } else if (n == ENOENT || n == ENOTDIR) {
      a.que = Actual::Que::nada;
    } else if (archivo::noEsRegular(e)) {
      a.que = Actual::Que::otra;
    } else {
      a.que = Actual::Que::ilegible;
      a.error = archivo::descripcion(e);
    }
    return a;
  }
  if (!a.esUltimo) {
    a.rev = revDeBytes(*a.bytes);
  } else {
    if (!revUltimo_) revUltimo_ = revDeBytes(*ultimo_);
    a.rev = revUltimo_;
  }
  return a;
}

void Custodia::adopta(std::string texto, std::int64_t r) {
  ultimo_ = std::make_shared<const std::string>(std::move(texto));
  revUltimo_ = r;
}

void Custodia::ponUltimo(std::string texto) {
  ultimo_ = std::make_shared<const std::string>(std::move(texto));
  revUltimo_.reset();
}

JsonConTextos Custodia::carga() {
  Actual actual = mira();
  if (actual.que == Actual::Que::nada) return {{{"json", ""}}, {}};
  if (actual.que == Actual::Que::enlace) return {{{"error", actual.error}}, {}};
  if (actual.rev) {
    ultimo_ = actual.bytes;
    revUltimo_ = actual.rev;
    return {{{"json", nullptr}}, {{"json", std::move(actual.bytes)}}};
  }
  try {
    aparta(actual);
  } catch (const std::system_error&) {
    return {{{"json", "{"}, {"aviso", ""}}, {}};
  }
  const auto lista = listaCopias();
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    std::string copia;
    try {
      copia = archivo::lee(*it, {.sigueEnlaces = false});
    } catch (const std::system_error&) {
      continue;
    }
    const std::optional<std::int64_t> r = revDeBytes(copia);
    if (!r) continue;
    try {
      Datos::escribe(copia);
    } catch (const std::system_error&) {
      // The page still gets the backup; its next store writes the file.
    }
    ultimo_ = std::make_shared<const std::string>(std::move(copia));
    revUltimo_ = r;
    return {{{"json", nullptr},
             {"aviso", "El archivo de datos estaba dañado. Se ha recuperado la copia del " +
                           it->stem().string() + "."}},
            {{"json", ultimo_}}};
  }
  return {{{"json", ""},
           {"aviso",
            "El archivo de datos estaba dañado y no había copias. Está apartado en la carpeta "
            "de Orvesta."}},
          {}};
}

Json Custodia::rechaza(Actual actual) {
  ultimo_ = actual.bytes;
  revUltimo_ = actual.rev;
  return {{"ok", false}, {"json", *ultimo_}};
}

std::optional<Json> Custodia::resguarda(Actual& actual, const std::function<bool()>& valido) {
  using Que = Actual::Que;
  if (actual.que == Que::nada) return std::nullopt;
  const fs::path copia = copias() / (dia() + ".json");
  // A FIFO or a folder is never read: there are no bytes of it for the backups.
  const bool haceCopia = actual.que != Que::otra && !hayAlgo(copia);
  // Damaged, unreadable or not a file, and in no backup: kept aside rather than overwritten.
  const bool aparte = !haceCopia && !actual.rev;
  if (!haceCopia && !aparte) return std::nullopt;  // today's backup holds an earlier state
  if (!valido()) return kNoValidos;
  if (aparte) {
    try {
      aparta(actual);
    } catch (const std::system_error& e) {
      return fallo(e);
    }
    // Renamed away; behind a link, still there to be replaced.
    if (!actual.porEnlace) actual = Actual{};
    return std::nullopt;
  }
  if (actual.que == Que::ilegible) return fallo(actual.error);
  try {
    archivo::creaCarpetas(copias());
    archivo::escribeAtomico(copia, *actual.bytes);
  } catch (const std::system_error& e) {
    return fallo(e);
  }
  const auto lista = listaCopias();
  for (std::size_t i = 0; i + kCopiasGuardadas < lista.size(); ++i) {
    std::error_code ec;
    fs::remove(lista[i], ec);
  }
  return std::nullopt;
}

Json Custodia::guarda(std::string texto, std::int64_t base) {
  return guarda(std::move(texto), base, nullptr);
}

Json Custodia::guarda(std::string texto, std::int64_t base, const std::string& visto) {
  return guarda(std::move(texto), base, &visto);
}

Json Custodia::guarda(std::string texto, std::int64_t base, const std::string* visto) {
  // Checking a large text costs about as much as reading it and writing it durably, so it runs
  // on another core meanwhile. Nothing is written before the file's revision is known to be
  // `base`, and nothing is named, copied or set aside before the text is known to be a valid
  // document: the new bytes wait in an unnamed file, which an invalid text leaves to vanish.
  std::optional<Encargo<std::optional<std::int64_t>>> comprobacion;
  std::optional<std::optional<std::int64_t>> revNueva;
  if (texto.size() < kEnParalelo) {
    revNueva = revSinCopia(texto);
    if (!*revNueva) return kNoValidos;
  } else {
    if (!obrero_) obrero_ = std::make_unique<Obrero>();
    comprobacion.emplace(obrero_->encarga([&texto] { return revSinCopia(texto); }));
  }
  const std::function<bool()> valido = [&] {
    if (!revNueva) revNueva = comprobacion->toma();
    return revNueva->has_value();
  };

  // The new file goes in place only over the very file that was checked: when another program
  // has replaced it meanwhile, that file is checked in turn.
  std::unique_ptr<archivo::Reemplazo> nueva;
  for (int intento = 1;; ++intento) {
    Actual actual = mira();
    if (actual.que == Actual::Que::enlace) return valido() ? fallo(actual.error) : kNoValidos;
    if ((actual.rev && *actual.rev != base) || (visto && *actual.bytes != *visto))
      return valido() ? rechaza(std::move(actual)) : kNoValidos;
    // Without a data file the folder may be missing too, and writing would create it.
    if (actual.que == Actual::Que::nada && !valido()) return kNoValidos;
    if (auto respuesta = resguarda(actual, valido)) return *respuesta;
    try {
      // A link pointed elsewhere since the last try: the new file is written beside its target.
      if (!nueva || !nueva->usable() || nueva->destino() != actual.ruta) {
        archivo::creaCarpetas(Datos::carpeta(), 0700);
        nueva = std::make_unique<archivo::Reemplazo>(actual.ruta, texto);
        nueva->asegura();
      }
      if (!valido()) return kNoValidos;
      const bool hay = actual.que != Actual::Que::nada;
      if (nueva->confirmaSobre(hay ? std::optional(actual.identidad) : std::nullopt)) break;
    } catch (const std::system_error& e) {
      if (!valido()) return kNoValidos;
      adopta(std::move(texto), **revNueva);
      return fallo(e);
    }
    if (intento == kIntentos) return fallo(std::system_error(EAGAIN, std::generic_category()));
  }
  adopta(std::move(texto), **revNueva);
  if (refresca_) refresca_();
  return {{"ok", true}};
}

}  // namespace orvesta
