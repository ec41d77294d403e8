#include "platform/formats/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <simdjson.h>

#include "platform/formats/json_dom.h"

namespace orvesta {
namespace {

Json convierte(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      Json objeto = Json::object();
      for (auto [clave, valor] : simdjson::dom::object(e)) {
        // The last occurrence of a repeated key wins, as in JSON.parse.
        objeto[std::string(clave)] = convierte(valor);
      }
      return objeto;
    }
    case element_type::ARRAY: {
      Json lista = Json::array();
      for (auto valor : simdjson::dom::array(e)) lista.push_back(convierte(valor));
      return lista;
    }
    case element_type::STRING:
      return std::string(std::string_view(e));
    case element_type::INT64:
      return std::int64_t(e);
    case element_type::UINT64:
      return std::uint64_t(e);
    case element_type::DOUBLE:
      return double(e);
    case element_type::BOOL:
      return bool(e);
    case element_type::NULL_VALUE:
      return nullptr;
  }
  return nullptr;
}

// The same document with every number that simdjson refuses written as a double, or nothing
// when the text is no JSON at all. nlohmann's parser is as strict as simdjson's otherwise.
std::optional<std::string> reescrito(std::string_view texto) {
  Json arbol = Json::parse(texto, nullptr, false);
  if (arbol.is_discarded()) return std::nullopt;
  return arbol.dump();
}

bool esHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of the four hex digits at `i`, or nothing.
std::optional<unsigned> cuatroHex(const std::string& t, std::size_t i) {
  if (i + 4 > t.size()) return std::nullopt;
  unsigned v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    if (!esHex(t[k])) return std::nullopt;
    v = v * 16 + unsigned(t[k] <= '9' ? t[k] - '0' : (t[k] | 0x20) - 'a' + 10);
  }
  return v;
}

bool esAlta(std::optional<unsigned> v) { return v && *v >= 0xD800 && *v <= 0xDBFF; }
bool esBaja(std::optional<unsigned> v) { return v && *v >= 0xDC00 && *v <= 0xDFFF; }

// JSON.stringify writes half a surrogate pair (an emoji cut in two by slice) as an escape that
// strict parsers refuse, and JSON.parse reads it back. For the check each such escape becomes
// U+FFFD, of the same length. True when anything changed.
bool reparaSurrogados(std::string& t) {
  bool cambiado = false, enCadena = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"') enCadena = !enCadena;
    if (!enCadena || t[i] != '\\' || i + 1 >= t.size()) continue;
    if (t[i + 1] != 'u') {
      ++i;  // the escaped character, a quote perhaps
      continue;
    }
    const std::optional<unsigned> v = cuatroHex(t, i + 2);
    if (esAlta(v) && i + 7 < t.size() && t[i + 6] == '\\' && t[i + 7] == 'u' &&
        esBaja(cuatroHex(t, i + 8))) {
      i += 11;  // a whole pair
      continue;
    }
    if (esAlta(v) || esBaja(v)) {
      t.replace(i + 2, 4, "fffd");
      cambiado = true;
    }
    i += 5;
  }
  return cambiado;
}

// Parses `texto` again when `resultado`, its first parse, failed on something that JSON allows
// and simdjson does not take: a lone surrogate escape, an integer beyond 64 bits.
simdjson::simdjson_result<simdjson::dom::element> deNuevo(
    simdjson::dom::parser& parser, std::string_view texto,
    simdjson::simdjson_result<simdjson::dom::element> resultado) {
  if (resultado.error() != simdjson::NUMBER_ERROR && resultado.error() != simdjson::STRING_ERROR)
    return resultado;
  // The tree keeps copies of its strings, so it never refers to these texts once parsed.
  std::string reparado(texto);
  if (reparaSurrogados(reparado)) {
    resultado = parser.parse(reparado);
  } else if (resultado.error() == simdjson::STRING_ERROR) {
    return resultado;
  }
  if (resultado.error() != simdjson::NUMBER_ERROR) return resultado;
  const std::optional<std::string> otro = reescrito(reparado);
  if (!otro) return resultado;
  return parser.parse(*otro);
}

// simdjson's depth bound b takes containers b deep when they are empty, and b - 1 deep when they
// hold anything. With b at the limit, what it takes is within the limit: one parse, as a rule.
// What it refuses may still be within (a container holding something at the limit itself): a
// second parser, bound one level deeper, reads those few, and the exact limit is checked apart.
void prepara(simdjson::dom::parser& parser, std::size_t largo, std::size_t cota) {
  if (parser.max_depth() == cota) return;
  // Changing the bound reallocates all the parser holds. A failure here (no memory) fails the
  // parse that follows.
  if (parser.allocate(std::max(largo, parser.capacity()), cota)) return;
}

// The parser of the rare text that nests to the limit itself; kept, for it is rarely needed.
simdjson::dom::parser& analizadorHondo() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// Whether every object and array in `e` sits at most `resto` deep, `e` itself being one.
bool cabe(simdjson::dom::element e, std::size_t resto) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY:
      if (resto == 0) return false;
      for (simdjson::dom::element valor : simdjson::dom::array(e))
        if (!cabe(valor, resto - 1)) return false;
      return true;
    case element_type::OBJECT:
      if (resto == 0) return false;
      for (simdjson::dom::key_value_pair par : simdjson::dom::object(e))
        if (!cabe(par.value, resto - 1)) return false;
      return true;
    default:
      return true;
  }
}

simdjson::simdjson_result<simdjson::dom::element> limitado(
    simdjson::simdjson_result<simdjson::dom::element> resultado, std::size_t profundidad) {
  simdjson::dom::element raiz;
  if (resultado.get(raiz) != simdjson::SUCCESS) return resultado;
  if (!cabe(raiz, profundidad)) return simdjson::DEPTH_ERROR;
  return resultado;
}

// `parse` parses with the parser it is given.
template <class Analiza>
simdjson::simdjson_result<simdjson::dom::element> conLimite(simdjson::dom::parser& parser,
                                                            std::string_view texto,
                                                            std::size_t profundidad,
                                                            Analiza parse) {
  prepara(parser, texto.size(), profundidad);
  auto resultado = deNuevo(parser, texto, parse(parser));
  if (resultado.error() != simdjson::DEPTH_ERROR) return resultado;
  simdjson::dom::parser& hondo = analizadorHondo();
  prepara(hondo, texto.size(), profundidad + 1);
  return limitado(deNuevo(hondo, texto, parse(hondo)), profundidad);
}

}  // namespace

simdjson::simdjson_result<simdjson::dom::element> analiza(simdjson::dom::parser& parser,
                                                          std::string_view texto,
                                                          std::size_t profundidad) {
  // An empty view may hold no pointer at all, which simdjson must not be handed.
  const char* bytes = texto.data() ? texto.data() : "";
  return conLimite(parser, texto, profundidad,
                   [&](simdjson::dom::parser& p) { return p.parse(bytes, texto.size()); });
}

simdjson::simdjson_result<simdjson::dom::element> analiza(simdjson::dom::parser& parser,
                                                          const std::string& texto,
                                                          std::size_t profundidad) {
  return conLimite(parser, texto, profundidad,
                   [&](simdjson::dom::parser& p) { return p.parse(texto); });
}

std::string conHolgura(std::string_view texto) {
  std::string copia;
  copia.reserve(texto.size() + simdjson::SIMDJSON_PADDING);
  copia.assign(texto);
  return copia;
}

simdjson::dom::parser& analizador() {
  // Its buffers grow to the largest text seen and are kept: a fresh parser spends more time
  // faulting in memory for a large document than parsing it.
  thread_local simdjson::dom::parser parser;
  return parser;
}

std::optional<Json> leeJson(std::string_view texto) {
  // The page's messages and replies, small, one level deeper than a document: a parser of their
  // own keeps its bound, and the documents' parser keeps its own.
  thread_local simdjson::dom::parser mensajes;
  simdjson::dom::element raiz;
  std::optional<Json> json;
  if (analiza(mensajes, texto, kProfundidad + 1).get(raiz) == simdjson::SUCCESS)
    json = convierte(raiz);
  // A rare large one leaves its buffers, three times its size, for nobody.
  if (mensajes.capacity() > (1 << 20)) mensajes = simdjson::dom::parser();
  return json;
}

bool esJson(std::string_view texto) {
  simdjson::dom::element raiz;
  return analiza(analizador(), texto).get(raiz) == simdjson::SUCCESS;
}

bool esUtf8(std::string_view texto) { return simdjson::validate_utf8(texto.data(), texto.size()); }

std::optional<std::int64_t> enteroExacto(const Json& valor) {
  if (valor.is_number_integer() && !valor.is_number_unsigned()) return valor.get<std::int64_t>();
  if (valor.is_number_unsigned()) {
    auto u = valor.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(u);
  }
  if (valor.is_number_float()) {
    double d = valor.get<double>();
    // 2^63 itself is not representable as int64; every double below it in magnitude is.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
      return std::nullopt;
    return std::int64_t(d);
  }
  return std::nullopt;
}

}  // namespace orvesta
