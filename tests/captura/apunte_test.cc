#include "app/apunte.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "app/enlace.h"
#include "platform/formats/texto.h"

namespace orvesta {
namespace {

TEST(Apunte, GuardaLosPrimeros500Caracteres) {
  const std::string pulgar = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";  // thumbs up, skin tone
  const std::string acento = "e\xcc\x81";                         // e + combining acute
  std::string mezcla;
  for (int i = 0; i < 200; ++i) mezcla += pulgar + acento + "\r\n";  // 600 characters
  const std::string cortado = recortaApunte(mezcla);
  EXPECT_EQ(texto::caracteres(cortado), 500u);
  // 166 whole rounds of three, then the thumb and the accented e.
  const std::size_t ronda = pulgar.size() + acento.size() + 2;
  EXPECT_EQ(cortado, mezcla.substr(0, 166 * ronda + pulgar.size() + acento.size()));

  std::string quinientos;
  for (int i = 0; i < 500; ++i) quinientos += acento;
  EXPECT_EQ(recortaApunte(quinientos), quinientos);
  EXPECT_EQ(recortaApunte(""), "");
  EXPECT_EQ(recortaApunte("Hola mundo"), "Hola mundo");
}

TEST(Apunte, UnEnlaceLargoLlegaCortado) {
  std::string url = "orvesta://apunta?texto=";
  for (int i = 0; i < 600; ++i) url += "%C3%B1";  // ñ
  const auto enlace = leeEnlace(url);
  ASSERT_TRUE(enlace);
  std::string esperado;
  for (int i = 0; i < 500; ++i) esperado += "\xc3\xb1";
  EXPECT_EQ(recortaApunte(enlace->valor), esperado);
}

TEST(Apunte, BytesQueNoSonTextoNoSePierden) {
  // A link can carry any bytes (%FF); the page must still get a text, never nothing.
  const auto enlace = leeEnlace("orvesta://apunta?texto=a%FFb");
  ASSERT_TRUE(enlace);
  EXPECT_EQ(recortaApunte(enlace->valor),
            "a\xef\xbf\xbd"
            "b");
  std::string largo(600, '\xff');
  const std::string cortado = recortaApunte(largo);
  EXPECT_EQ(texto::caracteres(cortado), 500u);
  EXPECT_TRUE(g_utf8_validate(cortado.data(), static_cast<gssize>(cortado.size()), nullptr));
}

}  // namespace
}  // namespace orvesta
