#include "app/pagina.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {

using namespace std::string_view_literals;

// What the page would see: the script run in a JavaScript context of its own, its body
// returning the argument back.
std::string argumento(std::string_view valor, const char* cuerpo = "return j") {
  Objeto<JSCContext> contexto = toma(jsc_context_new());
  const std::string guion = guionPagina(cuerpo, {{"j", valor}});
  Objeto<JSCValue> r =
      toma(jsc_context_evaluate(contexto.get(), guion.data(), static_cast<gssize>(guion.size())));
  if (jsc_context_get_exception(contexto.get()) || !jsc_value_is_string(r.get())) return "(falta)";
  Propio<char> t(jsc_value_to_string(r.get()));
  return t.get();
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

// A text cannot end its literal and run as script: it arrives as the same text.
TEST(ArgumentosPagina, NadaDelTextoSeEjecuta) {
  for (std::string_view t : {"\"; throw 1; \""sv, "\\\"; throw 1; //"sv, "`${x}`"sv,
                             "\n})(); throw 1; (() => {\n"sv, "\u2028\u2029"sv, "</script>"sv}) {
    EXPECT_EQ(argumento(t), t) << t;
  }
}

TEST(ArgumentosPagina, CadaNombreConSuValor) {
  Objeto<JSCContext> contexto = toma(jsc_context_new());
  const std::string guion = guionPagina("return v + '|' + t", {{"v", "hoy"}, {"t", "x\xfe"}});
  Objeto<JSCValue> r = toma(jsc_context_evaluate(contexto.get(), guion.data(), -1));
  Propio<char> t(jsc_value_to_string(r.get()));
  EXPECT_STREQ(t.get(), "hoy|x\uFFFD");
}

}  // namespace
}  // namespace orvesta
