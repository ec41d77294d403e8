#include "platform/formats/json.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>

namespace orvesta {
namespace {

TEST(LeeJson, CualquierNumeroDeJson) {
  struct Caso {
    const char* texto;
    std::optional<Json> arbol;
  } casos[] = {
      {R"({"a":1,"b":-2,"c":2.5})", Json{{"a", 1}, {"b", -2}, {"c", 2.5}}},
      {"18446744073709551615", Json(UINT64_MAX)},
      // Beyond 64 bits: a double, as in the page's own JavaScript.
      {R"({"que":"guarda","base":20000000000000000000})", Json{{"que", "guarda"}, {"base", 2e19}}},
      {"[-100000000000000000000]", Json::array({-1e20})},
      {"[20000000000000000000,]", std::nullopt},
      {"[20000000000000000000] x", std::nullopt},
      {"[20000000000000000000,\"\xff\"]", std::nullopt},
      {"[01]", std::nullopt},
      {R"({"que":"carga","que":"guarda"})", Json{{"que", "guarda"}}},  // the last, as JSON.parse
      // Half a surrogate pair, as JSON.stringify writes it, reads as U+FFFD; whole pairs and
      // escaped backslashes stay as they are.
      {R"(["a\ud83d", "\ude00b", "\ud83d\ude00", "\\ud83d", "\ud83d\u0041"])",
       Json::array({"a\uFFFD", "\uFFFDb", "\U0001F600", "\\ud83d", "\uFFFDA"})},
      {R"({"\"\ud83d":20000000000000000000})", Json{{"\"\uFFFD", 2e19}}},
      {R"(["\ud83d)", std::nullopt},
      {R"(["\ud83d\x"])", std::nullopt},
      {R"(["\ud8"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(leeJson(c.texto), c.arbol) << c.texto;
    EXPECT_EQ(esJson(c.texto), c.arbol.has_value()) << c.texto;
  }
}

// `n` arrays one inside another around `dentro`: `n` deep when `dentro` is no object or array.
std::string anidado(std::size_t n, const std::string& dentro = "0") {
  return std::string(n, '[') + dentro + std::string(n, ']');
}

// A document, and a message's field, may nest kProfundidad deep and no deeper, however the
// deepest level is made: holding a value, empty, an object.
TEST(Profundidad, HastaElLimiteYNiUnoMas) {
  const std::size_t L = kProfundidad;
  const struct {
    const char* nombre;
    std::string hondo, demasiado;  // kProfundidad deep, one more
  } formas[] = {
      {"listas con un número", anidado(L), anidado(L + 1)},
      {"listas, la última vacía", anidado(L - 1, "[]"), anidado(L, "[]")},
      {"un objeto al fondo", anidado(L - 1, R"({"a":1})"), anidado(L, R"({"a":1})")},
      {"objetos vacíos al fondo", anidado(L - 1, "{}"), anidado(L, "{}")},
  };
  for (const auto& f : formas) {
    SCOPED_TRACE(f.nombre);
    const std::string doc = R"({"rev":1,"x":)" + f.hondo.substr(1, f.hondo.size() - 2) + "}";
    const std::string docDe =
        R"({"rev":1,"x":)" + f.demasiado.substr(1, f.demasiado.size() - 2) + "}";
    EXPECT_TRUE(esJson(f.hondo));
    EXPECT_FALSE(esJson(f.demasiado));
    EXPECT_TRUE(esJson(doc));  // the document counts as one of its levels
    EXPECT_FALSE(esJson(docDe));
    // A message's members nest as deep as a document, below the message itself.
    const auto sobre = leeJson(R"({"que":"x","campo":)" + f.hondo + "}");
    ASSERT_TRUE(sobre.has_value());
    EXPECT_EQ(leeJson((*sobre)["campo"].dump()), leeJson(f.hondo));
    EXPECT_EQ(leeJson(R"({"que":"x","campo":)" + f.demasiado + "}"), std::nullopt);
  }
  // A parser made afresh, as the store makes one after a large document, keeps the limit.
  analizador() = simdjson::dom::parser();
  EXPECT_TRUE(esJson(anidado(L)));
  EXPECT_FALSE(esJson(anidado(L + 1)));
  analizador() = simdjson::dom::parser();
  EXPECT_TRUE(leeJson(R"({"campo":)" + anidado(L) + "}").has_value());
  // Far too deep is refused as well, and does not take the stack with it.
  EXPECT_FALSE(esJson(anidado(1 << 20)));
  EXPECT_EQ(leeJson(anidado(1 << 20)), std::nullopt);
}

// A long text handed on as a document is checked where it lies: simdjson copies any text
// without its padding after the end.
TEST(ConHolgura, LosMismosBytesConSitioDetras) {
  for (const std::string& texto :
       {std::string(), std::string(R"({"rev":1})"), std::string(1 << 20, 'x') + "\xc3\xb1"}) {
    const std::string copia = conHolgura(texto);
    EXPECT_TRUE(copia == texto);
    EXPECT_GE(copia.capacity() - copia.size(), std::size_t(simdjson::SIMDJSON_PADDING));
  }
}

}  // namespace
}  // namespace orvesta
