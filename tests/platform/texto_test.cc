#include "platform/formats/texto.h"

#include <gtest/gtest.h>

namespace orvesta {
namespace {

TEST(Texto, CaracteresComoLosVeLaGente) {
  struct Caso {
    std::string texto;
    std::size_t caracteres;
  } casos[] = {
      {"", 0},
      {"hola", 4},
      {"ñandú", 5},
      {"n\xcc\x83"
       "a",
       2},                                                  // n + combining tilde, a
      {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 1},              // thumbs up, medium skin tone
      {"a\r\nb", 3},                                        // CRLF is one
      {"\xf0\x9f\x87\xaa\xf0\x9f\x87\xb8", 1},              // flag: two regional indicators
      {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", 1},  // woman technologist (ZWJ)
  };
  for (const auto& c : casos) EXPECT_EQ(texto::caracteres(c.texto), c.caracteres) << c.texto;
}

TEST(Texto, PrimerosNoPartenUnCaracter) {
  const std::string pulgar = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";
  struct Caso {
    std::string texto;
    std::size_t n;
    std::string esperado;
  } casos[] = {
      {"hola", 2, "ho"},
      {"hola", 4, "hola"},
      {"hola", 10, "hola"},
      {"hola", 0, ""},
      {pulgar + pulgar + "x", 2, pulgar + pulgar},
      {"e\xcc\x81"
       "e\xcc\x81",
       1, "e\xcc\x81"},
      {"a\r\nb", 2, "a\r\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto::primeros(c.texto, c.n), c.esperado) << c.texto;

  std::string largo;
  for (int i = 0; i < 600; ++i) largo += pulgar;
  const std::string cortado = texto::primeros(largo, 500);
  EXPECT_EQ(texto::caracteres(cortado), 500u);
  EXPECT_EQ(cortado.size(), 500 * pulgar.size());
}

}  // namespace
}  // namespace orvesta
