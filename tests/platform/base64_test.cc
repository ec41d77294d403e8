#include "platform/formats/base64.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace orvesta {
namespace {

std::string en64(std::string_view bytes) {
  std::string s = "previo:";
  base64::codifica(bytes, s);
  return s.substr(7);
}

TEST(Base64, IdaYVueltaDeCadaLargo) {
  std::mt19937 azar(3);
  for (std::size_t n = 0; n < 70; ++n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(azar());
    const std::string texto = en64(bytes);
    EXPECT_EQ(texto.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(base64::decodifica(texto), bytes) << n;
  }
}

TEST(Base64, ElAlfabetoYElRellenoDelEstandar) {
  struct Caso {
    std::string bytes, texto;
  } casos[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {"\xfb\xff\xbf", "+/+/"},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xff\xff", "//8="},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(en64(c.bytes), c.texto);
    EXPECT_EQ(base64::decodifica(c.texto), c.bytes) << c.texto;
  }
  for (const char* malo :
       {"TQ", "TQ=", "TQ=A", "T===", "TR==", "TWF=", "-_8=", "TW\tu", "TWFu\n", "TWFu====", "=TWF"})
    EXPECT_EQ(base64::decodifica(malo), std::nullopt) << malo;
}

}  // namespace
}  // namespace orvesta
