#include "bridge/foto_ordenes.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files/archivo.h"
#include "platform/formats/base64.h"
#include "store/fallo.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".jpg";
constexpr std::string_view kPrefijo = "data:image/jpeg;base64,";
// A durable write names its temporary file ".<name>.XXXXXX.tmp" beside the target.
constexpr std::size_t kExtraTemporal = 1 + 1 + 6 + 4;
// The longest identifier whose file, and the temporary file that writes it, the file system
// can name (NAME_MAX bytes a name).
constexpr std::size_t kIdMaximo = NAME_MAX - kExtension.size() - kExtraTemporal;

fs::path carpetaDe(const fs::path& datos) { return datos / "fotos"; }

std::string nombreDe(std::string_view id) { return std::string(id) + std::string(kExtension); }

fs::path archivoDe(const fs::path& datos, std::string_view id) {
  return carpetaDe(datos) / nombreDe(id);
}

// The photos folder itself, or the folder of the user's a link there leads to. Throws for a
// link to anything else.
fs::path carpetaReal(const fs::path& datos) {
  return archivo::sigueEnlace(carpetaDe(datos), archivo::Clase::carpeta);
}

// The text of field `clave` without copying it (a photo can be tens of megabytes), by the
// field-reading rule: nothing when missing or not a text.
const std::string* textoDe(const Json& cuerpo, std::string_view clave) {
  if (!cuerpo.is_object()) return nullptr;
  auto it = cuerpo.find(clave);
  if (it == cuerpo.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

std::string_view idDe(const Json& cuerpo) {
  const std::string* id = textoDe(cuerpo, "id");
  return id ? std::string_view(*id) : std::string_view();
}

// The last non-empty piece between commas: the base64 of a data URL, or a bare base64 text.
std::optional<std::string_view> ultimaPieza(std::string_view data) {
  while (!data.empty() && data.back() == ',') data.remove_suffix(1);
  if (data.empty()) return std::nullopt;
  // memrchr, not rfind: a photo's text is tens of megabytes, and the comma is at its start.
  const void* coma = ::memrchr(data.data(), ',', data.size());
  if (!coma) return data;
  return data.substr(static_cast<const char*>(coma) - data.data() + 1);
}

// Removes photo `id`: a file, or a link (never what it leads to); anything else stays.
void borra(const fs::path& datos, std::string_view id) {
  fs::path foto;
  try {
    foto = carpetaReal(datos) / nombreDe(id);
  } catch (const std::system_error&) {
    return;
  }
  struct stat st {};
  if (::lstat(foto.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    ::unlink(foto.c_str());
}

}  // namespace

bool esIdDeFoto(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    const bool letraOCifra =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letraOCifra) return false;
  }
  return true;
}

void ponOrdenesDeFotos(Despacho& despacho, const fs::path& datos) {
  despacho.pon("foto", [datos](const Json& cuerpo, Respuesta respuesta) {
    const std::string_view id = idDe(cuerpo);
    if (!esIdDeFoto(id)) return std::move(respuesta).rechaza("foto sin nombre");
    std::string url;
    if (id.size() <= kIdMaximo) {
      try {
        // A link, of the folder or of the photo, leads only to what is the user's own.
        const fs::path ruta = archivo::sigueEnlace(carpetaReal(datos) / nombreDe(id));
        const std::string bytes = archivo::lee(ruta, {.sigueEnlaces = false});
        url.reserve(kPrefijo.size() + (bytes.size() + 2) / 3 * 4);
        url = kPrefijo;
        base64::codifica(bytes, url);
      } catch (const std::system_error&) {
        url.clear();
      }
    }
    Json r = Json::object();
    r["data"] = std::move(url);
    std::move(respuesta).responde(std::move(r));
  });

  despacho.pon("guardaFoto", [datos](const Json& cuerpo, Respuesta respuesta) {
    const std::string_view id = idDe(cuerpo);
    if (!esIdDeFoto(id)) return std::move(respuesta).rechaza("foto sin nombre");
    const std::string* data = textoDe(cuerpo, "data");
    const auto pieza = data ? ultimaPieza(*data) : std::nullopt;
    const auto bytes = pieza ? base64::decodifica(*pieza) : std::nullopt;
    if (!bytes) return std::move(respuesta).responde(fallo("imagen no válida"));
    const fs::path destino = archivoDe(datos, id);
    try {
      if (id.size() > kIdMaximo) throw std::system_error(ENAMETOOLONG, std::generic_category());
      // The data folder is private: made here first, it gets its 0700.
      archivo::creaCarpetas(datos, 0700);
      archivo::creaCarpetas(carpetaDe(datos));
      archivo::escribeAtomico(destino, *bytes);
    } catch (const std::system_error& e) {
      return std::move(respuesta).responde(fallo(e));
    }
    std::move(respuesta).responde({{"ok", true}});
  });

  despacho.pon("borraFoto", [datos](const Json& cuerpo, Respuesta respuesta) {
    const std::string_view id = idDe(cuerpo);
    if (!esIdDeFoto(id)) return std::move(respuesta).rechaza("foto sin nombre");
    if (id.size() <= kIdMaximo) borra(datos, id);
    std::move(respuesta).responde(Json::object());
  });
}

}  // namespace orvesta
