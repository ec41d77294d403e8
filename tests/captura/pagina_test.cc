#include "app/pagina.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/gobjeto.h"

namespace orvesta {
namespace {

using namespace std::string_view_literals;

std::string argumento(std::string_view valor) {
  Variante dic = variante(argumentosPagina({{"j", valor}}));
  const char* t = nullptr;
  if (!g_variant_lookup(dic.get(), "j", "&s", &t)) return "(falta)";
  return t;
}

// Every argument arrives; what is not UTF-8 arrives with U+FFFD in place of the odd bytes.
TEST(ArgumentosPagina, SiempreLlegaUnTextoValido) {
  const struct {
    std::string_view entrada, llega;
  } casos[] = {
      {"", ""},
      {"hola", "hola"},
      {"añil 😀", "añil 😀"},
      {"a\xff"
       "b",
       "a\uFFFDb"},
      {"\xc3", "\uFFFD"},                      // cut in the middle of a character
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // half a surrogate pair, as bytes
      {"a\0b"sv, "a\uFFFDb"},                  // a NUL inside
  };
  for (const auto& c : casos) EXPECT_EQ(argumento(c.entrada), c.llega) << c.entrada;
}

TEST(ArgumentosPagina, CadaNombreConSuValor) {
  Variante dic = variante(argumentosPagina({{"v", "hoy"}, {"t", "x\xfe"}}));
  const char *v = nullptr, *t = nullptr;
  ASSERT_TRUE(g_variant_lookup(dic.get(), "v", "&s", &v));
  ASSERT_TRUE(g_variant_lookup(dic.get(), "t", "&s", &t));
  EXPECT_STREQ(v, "hoy");
  EXPECT_STREQ(t, "x\uFFFD");
}

}  // namespace
}  // namespace orvesta
