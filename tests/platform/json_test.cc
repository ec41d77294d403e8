#include "platform/json.h"

#include <gtest/gtest.h>
#include <simdjson.h>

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
