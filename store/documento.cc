#include "store/documento.h"

#include <simdjson.h>

#include "platform/formats/json.h"
#include "platform/formats/json_dom.h"

namespace orvesta {
namespace {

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

}  // namespace

std::optional<std::int64_t> rev(std::string_view texto) { return revDeTexto(texto); }

std::optional<std::int64_t> revEnSitio(const std::string& texto) { return revDeTexto(texto); }

std::optional<std::int64_t> revDeBytes(const std::string& bytes) {
  return esUtf8(bytes) ? revEnSitio(bytes) : std::nullopt;
}

}  // namespace orvesta
